// The frame every pane shares: a tab bar over a tool bar over the pane's
// display, made and stacked the same way in the Bible, verse list, book and
// commentary panes.
#pragma once

#include <QSize>
#include <QString>
#include <QTabBar>
#include <QVariant>
#include <vector>

class QAction;
class QToolBar;
class QVBoxLayout;
class QWidget;

namespace qm::gui {

// One tab of a pane: its caption, its hint (tooltip) and its data.
struct TPaneTab {
  QString caption;
  QString hint;
  QVariant data;
};

// A pane's tab bar, which can take one tab per module in one go.
//
// A plain QTabBar measures every tab again at each insertion (its size and,
// under a shortened caption, its minimum size), so filling it with N tabs
// measures N^2/2 tabs twice over. ReplaceTabs measures each tab once while
// it fills the bar and then lets the bar measure every tab afresh, so
// the result (tabs, order, sizes, signals) is that of inserting them one by
// one.
class TPaneTabBar : public QTabBar {
 public:
  using QTabBar::QTabBar;

  // Removes every tab, then appends `tabs` in order. As with removeTab and
  // addTab, the first tab added becomes current and currentChanged is
  // emitted as the tabs come and go.
  void ReplaceTabs(const std::vector<TPaneTab>& tabs);

 protected:
  QSize tabSizeHint(int index) const override;
  QSize minimumTabSizeHint(int index) const override;

 private:
  // While filling: whether tab `index` is one being added (they are only
  // appended, under their own captions, until the bar is full).
  bool Filling(int index) const;

  // While filling: the tabs being added and the size hint and minimum size
  // hint of each measured so far (invalid until measured). The bar measures
  // the minimum under a shortened caption; that size is kept only as the
  // minimum.
  const std::vector<TPaneTab>* filling_ = nullptr;
  mutable std::vector<QSize> measured_;
  mutable std::vector<QSize> measured_minimum_;
  mutable bool in_minimum_ = false;
};

// Tabs sized to their captions, drawn as document tabs.
TPaneTabBar* MakePaneTabs(QWidget* pane);
// A tool bar with 16-pixel icons.
QToolBar* MakePaneToolBar(QWidget* pane);

// Ends the tool bar with the Maximize action at its right edge and stacks
// tabs, tool bar and display without margins, the display taking the spare
// height. Returns the pane's layout, for parts below the display.
QVBoxLayout* StackPaneParts(QWidget* pane, QTabBar* tabs, QToolBar* tool_bar, QWidget* display, QAction* maximize);

}  // namespace qm::gui
