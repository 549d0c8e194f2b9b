// Pieces the book pane and the commentary pane share: their actions, the
// history buttons, the combo box whose drop-down fits the display, the
// "Go to Bible Passage" submenu and "Copy All".
#pragma once

#include <QComboBox>
#include <QTabBar>
#include <QVariant>
#include <functional>
#include <string>

#include "gui/html/html_text.h"
#include "gui/panes/pane_parts.h"

class QAction;
class QKeySequence;
class QMenu;
class QObject;
class QToolButton;
class QWidget;

namespace qm {
class TQMBibleModule;
}

namespace qm::gui {

class THtmlView;
class TPaneHost;

// An action with a caption and, when given, a hint (tool tip and status tip).
QAction* MakePaneAction(QObject* parent, const char* caption, const char* hint = nullptr);
void SetHint(QAction* action, const std::string& hint);

// Shows a shortcut in menus without claiming the key: the main window's
// "Copy Selected Text" owns Ctrl+C for whichever view has the focus.
void ShowShortcutOnly(QAction* action, const QKeySequence& key);

// Replaces the tabs with one per module of `modules` (unique_ptrs of books
// or commentaries), captioned with the abbreviation, the title as the hint,
// the module as the tab's data (see ModuleOfTab).
template <class Modules>
void FillModuleTabs(TPaneTabBar* tabs, const Modules& modules) {
  std::vector<TPaneTab> list;
  list.reserve(modules.size());
  for (const auto& m : modules) {
    list.push_back({AnsiToDisplay(m->GetAbbreviation()), AnsiToDisplay(m->GetTitle()),
                    QVariant::fromValue(reinterpret_cast<quintptr>(m.get()))});
  }
  tabs->ReplaceTabs(list);
}

// The position of module m in `modules` (unique_ptrs); -1 when absent.
template <class Modules, class Module>
int IndexOfModule(const Modules& modules, const Module* m) {
  for (size_t i = 0; i < modules.size(); ++i) {
    if (modules[i].get() == m) return static_cast<int>(i);
  }
  return -1;
}

// The module tab `tab` was filled with, even after the registry reordered
// its modules; null for no such tab.
template <class Module>
const Module* ModuleOfTab(const QTabBar* tabs, int tab) {
  if (tab < 0 || tab >= tabs->count()) return nullptr;
  return reinterpret_cast<const Module*>(tabs->tabData(tab).value<quintptr>());
}

// A tool button for a history action with its drop-down list.
QToolButton* MakeHistoryButton(QWidget* parent, QAction* action, QMenu* menu);

// A combo box that runs before_popup just before its list drops down.
class TDropDownCombo : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<void()> before_popup;
  void showPopup() override;
};

// The number of items a pane's drop-down shows: the display's height over
// the display font's height + 2 (at least 1).
int DropDownRows(const THtmlView* view, const QComboBox* combo);

// Runs on_enter for Return and Enter in widget (the key is consumed).
void InstallEnterHandler(QWidget* widget, std::function<void()> on_enter);

// Select all, copy, clear the selection.
void CopyAllText(THtmlView* view);

// Fills menu with one item per reference of a "vrl:" link (at most 101,
// captioned with the long title, chapter and verse of its first verse); a
// click asks the host to move the Bible pane there and mark the verse.
// False (menu left empty) when link is not a "vrl:" link or lists no verse.
bool FillGoBibleMenu(QMenu* menu, const std::string& link, const TQMBibleModule* reference, TPaneHost& host);

}  // namespace qm::gui
