// TResourcePane: what the book pane and the commentary pane share. One tab
// per module, a tool bar (back and forward with drop-down lists, the combo
// box, the kind's own commands, Maximize), the entry frame below, the
// shared commands (copy, search and topic guide for the selection,
// referenced verses, bookmarks, "Follow the Bible") and the right-click
// menu built from them.
//
// A kind (TFrameDictView, TFrameCommentView) is named by its TPane; the
// captions, the settings it remembers and its modules follow from that. It
// supplies through the virtuals below what else differs: its list, history,
// bookmarks and how it follows the Bible pane, and finishes its constructor
// with FinishLayout. Every pane subscribes to the registry's change notices
// for its life.
//
// The pane reaches the other panes and the main window only through
// requests to its host; it opens no window itself. Settings, registry and
// host are not owned and outlive the pane.
#pragma once

#include <QWidget>
#include <initializer_list>
#include <vector>

#include "core/shell/change_notices.h"
#include "core/shell/settings.h"
#include "gui/panes/frame_resource_view.h"
#include "gui/panes/pane_host.h"
#include "gui/panes/resource_pane_parts.h"
#include "gui/widgets/title_list_model.h"

class QAction;
class QComboBox;
class QMenu;
class QTabBar;
class QToolBar;
class QToolButton;

namespace qm {
class TModuleRegistry;
}

namespace qm::gui {

class TDropDownCombo;

class TResourcePane : public QWidget, public TChangeObserver {
  Q_OBJECT

 public:
  static constexpr size_t kBackListLimit = 15;

  // What tells the kinds apart in the shared parts (one row per kind).
  struct TKind;

  ~TResourcePane() override;
  TResourcePane(const TResourcePane&) = delete;
  TResourcePane& operator=(const TResourcePane&) = delete;

  // Shows item `index` of the combo box's list (an entry, a commented
  // verse); the combo box and "cen:" links of the text lead here.
  virtual void ShowListItem(int index) = 0;

  // History moves (i = position in the drop-down list, 0 = the button).
  virtual void GoBack(int i) = 0;
  virtual void GoForward(int i) = 0;

  // Recomputes enabled states and captions (menus call it before opening).
  void UpdateActions();
  // The right-click menu for a click (built, not shown).
  QMenu* BuildContextMenu(const TResourceRightClick& click);
  QMenu* GoBibleMenu() const { return go_bible_menu_; }

  TFrameResourceView* Frame() const { return frame_; }
  QTabBar* Tabs() const { return tabs_; }
  QComboBox* ComboBox() const;

  QAction* ActionBack;
  QAction* ActionForward;
  QAction* ActionCopySelected;
  QAction* ActionCopyAll;
  QAction* ActionSearchSelected;
  QAction* ActionMax;
  QAction* ActionLoadVerseList;
  QAction* ActionFollowBible;  // checkable
  QAction* PUTopicText;
  QAction* ActionSetBookmark[10];  // index = slot

  // Display defaults taken again and the same entry or comment redrawn in
  // place (the history stays).
  virtual void ApplyDisplaySettings() = 0;

  // TChangeObserver: a display change of the kind's record redraws the
  // pane (when it has modules); a new current verse of the Bible pane is
  // followed while "Follow the Bible" is on.
  void DisplaySettingsChanged(const TDisplayChange& change) override;
  void CurrentVerseChanged(int verse) override;

 protected:
  // REQUIRES: pane is TPane::kBook or TPane::kCommentary.
  TResourcePane(TSettings& settings, const TModuleRegistry& registry, TPaneHost& host, TPane pane,
                QWidget* parent);

  // Ends construction: the kind's tool bar commands between the combo box
  // and Maximize; the context menu's kind items after "Go to Bible
  // Passage" and its tail after "Set Bookmark" (null: a separator); the
  // edit command an "editd:"/"editc:" link runs.
  void FinishLayout(std::initializer_list<QAction*> tool_bar, std::vector<QAction*> menu_items,
                    std::vector<QAction*> menu_tail, QAction* edit);

  // The kind's modules in the registry.
  int ModuleCount() const;

  // The kind's parts.
  virtual void OnTabChanged(int index) = 0;
  virtual void FillHistoryMenu(QMenu* menu, bool back) = 0;
  virtual void SetBookmark(int slot) = 0;
  // The kind's enabled states and captions, after the shared ones.
  virtual void UpdateKindActions() = 0;
  // Shows what belongs to the Bible pane's new current verse (a verse
  // index, 1 or more).
  virtual void FollowVerse(int verse) = 0;

  // Tabs and combo box changed by code, without acting as the user's
  // choice would.
  template <class Modules>
  void FillTabs(const Modules& modules) {
    filling_ = true;
    FillModuleTabs(tabs_, modules);
    filling_ = false;
  }
  void SelectTab(int tab);
  // After `modules` gained a module while the program runs: the tabs follow
  // them again with `previous` still current. False, with nothing done,
  // when no module was current (the pane is then set up afresh).
  template <class Modules, class Module>
  bool RefillTabsKeeping(const Modules& modules, const Module* previous) {
    if (previous == nullptr || tabs_->count() == 0) return false;
    FillTabs(modules);
    SelectTab(IndexOfModule(modules, previous));
    UpdateActions();
    return true;
  }
  // The combo box's items (none for an empty source), none selected. The
  // source is asked again on each look-up, so it must return the module's
  // current list.
  void LoadComboItems(TTitleListModel::Source items);

  // Whether "Follow the Bible" is on.
  bool FollowsBible() const;
  TBookmarkModel* Bookmarks() const { return host_.Bookmarks(); }

  TSettings& settings_;
  const TModuleRegistry& registry_;
  TPaneHost& host_;

  TPaneTabBar* tabs_;
  QToolBar* tool_bar_;
  TDropDownCombo* combo_;
  TTitleListModel* titles_;  // the combo box's items
  TFrameResourceView* frame_;
  bool filling_ = false;  // tabs or combo box being filled by code

 private:
  void SetFollowBible(bool on);
  void LoadVerseList();

  const TKind& kind_;
  QAction* edit_action_ = nullptr;
  QToolButton* back_button_;
  QToolButton* forward_button_;
  QMenu* back_menu_;
  QMenu* forward_menu_;
  QMenu* context_menu_ = nullptr;
  QMenu* go_bible_menu_ = nullptr;
  std::vector<QAction*> menu_items_;
  std::vector<QAction*> menu_tail_;
};

}  // namespace qm::gui
