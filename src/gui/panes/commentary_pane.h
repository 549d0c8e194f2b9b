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
#pragma once

#include <QWidget>
#include <cstdint>
#include <deque>
#include <string>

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

class TFrameCommentView : public QWidget {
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
  const std::deque<THistoryItem>& BackList() const { return back_; }
  const std::deque<THistoryItem>& ForwardList() const { return forward_; }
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
  QAction* PUTopicText;
  QAction* ActionSetBookmark[10];  // index = slot

  // Recomputes enabled states and captions (menus call it before opening).
  void UpdateActions();
  // The right-click menu for a click (built, not shown).
  QMenu* BuildContextMenu(const TResourceRightClick& click);
  QMenu* GoBibleMenu() const { return go_bible_menu_; }

 private:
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
  std::deque<THistoryItem> back_;
  std::deque<THistoryItem> forward_;
  bool record_history_ = true;
  bool filling_ = false;
};

}  // namespace qm::gui
