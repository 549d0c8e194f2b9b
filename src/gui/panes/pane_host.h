// TPaneHost: what the Bible pane and the verse list pane ask of the main
// window: showing and maximising panes, the QuickJump box, the Bible search
// command, the bookmarks and the clipboard. The main window implements it;
// tests may supply their own.
#pragma once

#include <string>

namespace qm {
class TQMBibleModule;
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

  // Puts plain Windows-1252 text on the clipboard.
  virtual void CopyText(const std::string& text) = 0;
};

}  // namespace qm::gui
