// The frame every pane shares: a tab bar over a tool bar over the pane's
// display, made and stacked the same way in the Bible, verse list, book and
// commentary panes.
#pragma once

class QAction;
class QTabBar;
class QToolBar;
class QVBoxLayout;
class QWidget;

namespace qm::gui {

// Tabs sized to their captions, drawn as document tabs.
QTabBar* MakePaneTabs(QWidget* pane);
// A tool bar with 16-pixel icons.
QToolBar* MakePaneToolBar(QWidget* pane);

// Ends the tool bar with the Maximize action at its right edge and stacks
// tabs, tool bar and display without margins, the display taking the spare
// height. Returns the pane's layout, for parts below the display.
QVBoxLayout* StackPaneParts(QWidget* pane, QTabBar* tabs, QToolBar* tool_bar, QWidget* display, QAction* maximize);

}  // namespace qm::gui
