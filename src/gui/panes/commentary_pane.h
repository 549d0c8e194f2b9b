// TFrameCommentView: the commentary pane, a TResourcePane over the
// commentaries. Its combo box lists the commented verses and takes typed
// references; its own commands are the topic guide for the verse, the edit
// command of user commentaries and the move of the Bible pane to the verse.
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

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "gui/panes/pane_history.h"
#include "gui/panes/resource_pane.h"

namespace qm {
class TQMCommentaryModule;
struct TBookmarkPlaces;
}  // namespace qm

namespace qm::gui {

class TFrameCommentView : public TResourcePane {
  Q_OBJECT

 public:
  static constexpr int kGoBibleLimit = 101;     // items of "Go to Bible Passage"
  static constexpr int kGoBibleColumn = 25;     // items per column

  struct THistoryItem {
    const TQMCommentaryModule* commentary = nullptr;
    uint16_t position = 0;
    bool operator==(const THistoryItem&) const = default;
  };

  TFrameCommentView(TSettings& settings, const TModuleRegistry& registry, TPaneHost& host,
                    QWidget* parent = nullptr);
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
  void ShowListItem(int index) override;
  // The combo box's Enter: "Unrecognized reference." when text names no verse.
  void EnterReference(const std::string& text);
  // Preferences changed: display defaults again and the same verse redrawn.
  void ApplyDisplaySettings() override;
  // The devotional's heading: finds text in the comment shown (ignoring case).
  bool FindText(const std::string& text) { return frame_->FindText(text); }

  void GoBack(int i) override;
  void GoForward(int i) override;

  // -1 when no commentary is loaded.
  int CurrentTab() const;
  const TQMCommentaryModule* CurrentCommentary() const;
  // The commentary whose comment is on screen.
  const TQMCommentaryModule* ShownCommentary() const { return shown_; }
  int CommentVerse() const { return comment_verse_; }
  const std::deque<THistoryItem>& BackList() const { return history_.back(); }
  const std::deque<THistoryItem>& ForwardList() const { return history_.forward(); }
  // Fills the commentary part of places: the commentary and verse shown
  // (offered only while the pane shows a verse), and whether the pane's
  // text has the keyboard focus.
  void AddBookmarkPlace(TBookmarkPlaces* places) const;
  // "Book c:v" of a verse position in the reference Bible.
  std::string Reference(int position) const;

  QAction* ActionTopicGuideCmt;
  QAction* ActionEditComment;
  QAction* ActionGoBible;

  // The verse position whose comment covers verse index `verse` in the
  // current commentary: the verse's own comment, else the nearest one
  // before it in its chapter (a comment on a range of verses is filed under
  // the range's first verse); -1 when none does.
  int CoveringPosition(int verse) const;

  // TChangeObserver: a saved comment is shown where it was saved, an added
  // commentary joins the tabs.
  void ModuleChanged(const TModuleChange& change) override;

 protected:
  void OnTabChanged(int index) override;
  void FillHistoryMenu(QMenu* menu, bool back) override;
  void SetBookmark(int slot) override;
  void UpdateKindActions() override;
  void FollowVerse(int verse) override;

 private:
  void RecordHistory();
  void ShowVerseTail(int position, int list_item);
  void LoadCombo();
  void ShowHistoryItem(const THistoryItem& item);
  void TopicGuideForVerse();
  void EditComment();
  void GoBible();
  int TabOf(const TQMCommentaryModule* commentary) const;
  bool HasCommentOnShown() const;
  THistoryItem ShownItem() const;

  int comment_verse_ = -1;
  const TQMCommentaryModule* shown_ = nullptr;
  TPaneHistory<THistoryItem, kBackListLimit> history_;
};

}  // namespace qm::gui
