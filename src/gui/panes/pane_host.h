// TPaneHost: what the panes ask of the main window: showing and maximising
// panes, the QuickJump box, the Bible search command, the bookmarks, the
// clipboard, the topic guide, commentary and book panes their context menus
// lead to, and the editor. The main window implements it and opens the
// windows; panes never open them themselves. Tests may supply their own
// (the members after CopyText have do-nothing defaults).
#pragma once

#include <string>

namespace qm {
class TQMBibleModule;
class TQMCommentaryModule;
class TQMDictionaryModule;
class TBookmarkModel;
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

  // The QuickJump box's text (Windows-1252).
  virtual void SetQuickJumpText(const std::string& text) = 0;

  // The Bible search command with a pre-filled text and, optionally, the
  // Bible to select.
  virtual void SearchBibleFor(const std::string& text, const TQMBibleModule* preset) = 0;

  virtual TBookmarkModel* Bookmarks() = 0;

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
  // when j is -1.
  virtual void ShowCommentary(int /*j*/, int /*position*/) {}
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
