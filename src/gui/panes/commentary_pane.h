// TFrameCommentView: the commentary pane. One tab per open commentary, a
// tool bar with back and forward history (with drop-down lists), an
// editable combo box of the commented verses, and the comment itself in a
// TFrameResourceView below.
//
// Positions are verse positions (verse index - 1) throughout; -1 means no
// verse. References ("Genesis 1:1") are formed with the reference Bible.
// History items name the commentary object and a 16-bit position; the back
// list keeps at most 15 items and records only verses that have a comment.
//
// The pane reads the commentary record of the settings (font, colours) and
// the bookmarks through the pane host. Modules belong to the registry.
//
// The pane follows the registry's change notices: a saved comment is shown
// where it was saved, an added commentary joins the tabs, display changes
// redraw it, and with "Follow the Bible" on (CommentaryFollowsBible) a new
// current verse of the Bible pane shows the comment on that verse, or the
// comment whose range covers it.
#pragma once

#include <QWidget>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/shell/change_notices.h"
#include "gui/panes/pane_history.h"
#include "gui/panes/frame_resource_view.h"

class QAction;
class QComboBox;
class QMenu;
class QTabBar;
class QToolBar;
class QToolButton;

namespace qm {
class TModuleRegistry;
class TQMCommentaryModule;
struct TSettings;
}  // namespace qm

namespace qm::gui {

class TFrameCommentView : public QWidget, public TChangeObserver {
  Q_OBJECT

 public:
  static constexpr size_t kBackListLimit = 15;
  static constexpr int kGoBibleLimit = 101;     // items of "Go to Bible Passage"
  static constexpr int kGoBibleColumn = 25;     // items per column

  struct THistoryItem {
    const TQMCommentaryModule* commentary = nullptr;
    uint16_t position = 0;
    bool operator==(const THistoryItem&) const = default;
  };

  TFrameCommentView(TSettings& settings, const TModuleRegistry& registry, QWidget* parent = nullptr);
  ~TFrameCommentView() override;
  TFrameCommentView(const TFrameCommentView&) = delete;
  TFrameCommentView& operator=(const TFrameCommentView&) = delete;

  // The other panes, the editor, the topic guide and the status bar.
  void SetLinks(const TResourcePaneLinks& links);
  // Once the modules are open: display defaults, tabs, combo box, history.
  void SetCommentaries();
  // After Commentaries gained a module while the program runs (the
  // registry's AddCommentary): the tabs follow Commentaries again and
  // `previous`, the commentary current before (null when none), stays
  // current with its verse and the history. The first commentary ever
  // loaded sets the pane up as SetCommentaries.
  void CommentariesChanged(const TQMCommentaryModule* previous);

  // Switches to tab `tab` (a position in Commentaries) and shows a verse
  // position; force reloads the tab even when it is the current one.
  void ShowComment(int tab, int position, bool force);
  // Shows a verse position in the current commentary.
  void ShowCommentHere(int position);
  // Shows the verse of combo box item `index`.
  void ShowListItem(int index);
  // The combo box's Enter: "Unrecognized reference." when text names no verse.
  void EnterReference(const std::string& text);
  // Preferences changed: display defaults again and the same verse redrawn.
  void ApplyDisplaySettings();
  // The devotional's heading: finds text in the comment shown (ignoring case).
  bool FindText(const std::string& text) { return frame_->FindText(text); }

  void GoBack(int i);
  void GoForward(int i);

  // -1 when no commentary is loaded.
  int CurrentTab() const;
  const TQMCommentaryModule* CurrentCommentary() const;
  // The commentary whose comment is on screen.
  const TQMCommentaryModule* ShownCommentary() const { return shown_; }
  int CommentVerse() const { return comment_verse_; }
  const std::deque<THistoryItem>& BackList() const { return history_.back(); }
  const std::deque<THistoryItem>& ForwardList() const { return history_.forward(); }
  // "Book c:v" of a verse position in the reference Bible.
  std::string Reference(int position) const;

  TFrameResourceView* Frame() const { return frame_; }
  QTabBar* Tabs() const { return tabs_; }
  QComboBox* ComboBox() const { return combo_; }

  // Commands.
  QAction* ActionBack;
  QAction* ActionForward;
  QAction* ActionCopySelected;
  QAction* ActionCopyAll;
  QAction* ActionSearchSelected;
  QAction* ActionMax;
  QAction* ActionTopicGuideCmt;
  QAction* ActionLoadVerseList;
  QAction* ActionEditComment;
  QAction* ActionGoBible;
  QAction* ActionFollowBible;  // checkable
  QAction* PUTopicText;
  QAction* ActionSetBookmark[10];  // index = slot

  // Recomputes enabled states and captions (menus call it before opening).
  void UpdateActions();
  // The right-click menu for a click (built, not shown).
  QMenu* BuildContextMenu(const TResourceRightClick& click);
  QMenu* GoBibleMenu() const { return go_bible_menu_; }

  // The verse position whose comment covers verse index `verse` in the
  // current commentary: the verse's own comment, else the commented range
  // that contains it; -1 when none does.
  int CoveringPosition(int verse) const;

  // TChangeObserver
  void ModuleChanged(const TModuleChange& change) override;
  void DisplaySettingsChanged(const TDisplayChange& change) override;
  void CurrentVerseChanged(int verse) override;

 private:
  void SetFollowBible(bool on);
  void OnTabChanged(int index);
  void RecordHistory();
  void ShowVerseTail(int position, int list_item);
  void LoadCombo();
  void FillTabs();
  void ShowHistoryItem(const THistoryItem& item);
  void FillHistoryMenu(QMenu* menu, bool back);
  void SetBookmark(int slot);
  void TopicGuideForVerse();
  void LoadVerseList();
  void EditComment();
  void GoBible();
  int TabOf(const TQMCommentaryModule* commentary) const;
  bool HasCommentOnShown() const;
  THistoryItem ShownItem() const;

  TSettings& settings_;
  const TModuleRegistry& registry_;
  TResourcePaneLinks links_;

  QTabBar* tabs_;
  QToolBar* tool_bar_;
  QToolButton* back_button_;
  QToolButton* forward_button_;
  QComboBox* combo_;
  TFrameResourceView* frame_;
  QMenu* back_menu_;
  QMenu* forward_menu_;
  QMenu* context_menu_ = nullptr;
  QMenu* go_bible_menu_ = nullptr;

  int comment_verse_ = -1;
  const TQMCommentaryModule* shown_ = nullptr;
  TPaneHistory<THistoryItem, kBackListLimit> history_;
  bool filling_ = false;
  // CoveringPosition's commented ranges (first and last verse index) of
  // ranges_of_, parsed once per commentary and content.
  mutable const TQMCommentaryModule* ranges_of_ = nullptr;
  mutable std::vector<std::pair<int, int>> ranges_;
};

}  // namespace qm::gui
