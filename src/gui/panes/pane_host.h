// TPaneHost: what the panes and the windows beside them ask of the main
// window: showing and maximising panes, moving another pane (the Bible pane
// to a verse, the verse list to a list, the book pane to an entry, the
// commentary pane to a comment), what the Bible pane shows, the QuickJump
// box, the Bible search command, the bookmarks, the clipboard, the status
// bar, the topic guide and the editor. The main window implements it by
// handing each request to the pane or window whose work it is; a pane never
// reaches another pane or opens a window itself. Tests may supply their own
// (the members after CopyText have do-nothing defaults).
#pragma once

#include <string>

#include "core/refs/verse_sets.h"

namespace qm {
class TQMBibleModule;
class TQMCommentaryModule;
class TQMDictionaryModule;
class TBookmarkModel;
struct TBookmarkPlaces;
}  // namespace qm

namespace qm::gui {

enum class TPane { kVerseList, kBible, kBook, kCommentary };

class TPaneHost {
 public:
  virtual ~TPaneHost() = default;

  virtual void ShowPane(TPane pane) = 0;
  // The pane's Maximize command: shown, the other three hidden.
  virtual void MaximizePane(TPane pane) = 0;
  // Whether the Maximize command of a pane is enabled.
  virtual bool CanMaximizePane(TPane pane) const = 0;

  // The Bible pane's Bible (null until start-up chose one) and its current
  // verse index (0 before any).
  virtual const TQMBibleModule* CurrentBible() const = 0;
  virtual int CurrentVerse() const = 0;
  // The Bible pane goes to a verse index; with mark the verse is also
  // selected in its text and scrolled into view.
  virtual void GoToVerse(int verse, bool mark) = 0;
  // The verse list pane shows verses (indexes in its Bible's numbering)
  // titled description, with no search words highlighted.
  virtual void ShowVerseList(const TVerseList& verses, const std::string& description) = 0;
  // The book pane, made visible, shows entry `entry` of book (a module of
  // the registry's Books) with verse index highlight_verse marked (0 for
  // none); entry -1 makes the book current without choosing an entry.
  virtual void ShowBookEntry(const TQMDictionaryModule* book, int entry, int highlight_verse) = 0;
  // What the Bible, commentary and book panes show now, for the Set
  // Bookmark dialog.
  virtual TBookmarkPlaces BookmarkPlaces() const = 0;

  // The QuickJump box's text (Windows-1252).
  virtual void SetQuickJumpText(const std::string& text) = 0;

  // The Bible search command with a pre-filled text and, optionally, the
  // Bible to select.
  virtual void SearchBibleFor(const std::string& text, const TQMBibleModule* preset) = 0;

  virtual TBookmarkModel* Bookmarks() = 0;

  // The status bar's text (Windows-1252); "" clears it.
  virtual void SetStatusText(const std::string& text) = 0;

  // Puts plain Windows-1252 text on the clipboard; Hebrew and Greek font
  // runs (0x01 / 0x02 ... 0x08) become real letters.
  virtual void CopyText(const std::string& text) = 0;

  // Whether the topic guide can be opened (a book or a commentary is open);
  // the context menus offer their topic guide items only then.
  virtual bool TopicGuideAvailable() const { return false; }
  // Puts text into the topic guide's topic box, shows it and searches.
  virtual void OpenTopicGuide(const std::string& /*text*/) {}
  // Shows the commentary pane at a verse position (verse index - 1) of
  // commentary j (position in Commentaries), or of its active commentary
  // when j is -1; then selects the first occurrence of `select` in the
  // comment (ignoring case) when it is not "".
  virtual void ShowCommentary(int /*j*/, int /*position*/, const std::string& /*select*/) {}
  // A Bible text "ld:" link: the entries of book j (position in Books) that
  // refer to a verse index.
  virtual void OpenBookLink(int /*j*/, int /*verse*/) {}

  // Whether an edit can start: the editor exists and is not open. The edit
  // commands of the book and commentary panes are enabled only then.
  virtual bool CanOpenEditor() const { return false; }
  // Opens the editor on an entry of a user book or a comment (verse
  // position) of a user commentary.
  virtual void EditResource(TQMDictionaryModule* /*book*/, int /*entry*/) {}
  virtual void EditResource(TQMCommentaryModule* /*commentary*/, int /*position*/) {}
};

}  // namespace qm::gui
