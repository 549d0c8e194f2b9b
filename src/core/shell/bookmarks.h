// TBookmarkModel: the ten bookmarks as the desktop program drives them:
// captions of the Go, Set and Clear commands, the Set Bookmark dialog's
// texts, setting, following and clearing a slot.
//
// Slots 1..9 are bookmarks 1..9; slot 0 is bookmark 10 (Ctrl+0, label
// "1&0"). The model works on the slots held in TSettings (it keeps a
// reference; the settings outlive it). Titles of passage and comment
// captions come from the Bible module the caller passes: the reference Bible
// for the dialog and the commentary pane, the pane's own Bible for the Bible
// and verse list panes.
//
// Every slot argument is 0..9 (REQUIRES).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/shell/bookmark_slot.h"

namespace qm {

class TQMBibleModule;

// "&1".."&9" for slots 1..9, "1&0" for slot 0.
std::string BookmarkLabel(int slot);
// 1..9 for slots 1..9, 10 for slot 0.
int BookmarkNumber(int slot);

// "%s %d:%d" (short or long book title, chapter, verse) of a verse index.
std::string VerseCaption(const TQMBibleModule& bible, int verse_index, bool long_title);

// Where a bookmark leads. For a book entry the caller looks entry_title up
// among the book's titles and shows the book alone when it is absent.
struct TBookmarkTarget {
  enum Kind { kNone, kBibleVerse, kComment, kBookEntry };
  Kind kind = kNone;
  int verse_index = 0;     // kBibleVerse
  int commentary = -1;     // kComment: position in the commentary list
  int verse_position = 0;  // kComment: verse index - 1
  int book = -1;           // kBookEntry: position in the book list
  std::string entry_title; // kBookEntry
};

// What the three panes show when the Set Bookmark dialog opens.
struct TBookmarkPlaces {
  int bible_verse = 0;              // verse index of the Bible pane
  std::string bible_abbrev;         // abbreviation of the Bible pane's Bible
  bool has_commentary = false;      // any commentary loaded
  std::string commentary_abbrev;    // the commentary pane's commentary
  int commentary_position = 0;      // its verse position
  bool has_book = false;            // any book loaded
  bool has_entry = false;           // the book pane shows an entry
  std::string book_abbrev;
  std::string entry_title;
  enum Focus { kBibleFocus, kCommentaryFocus, kBookFocus };
  Focus focus = kBibleFocus;        // which pane's text has the keyboard focus
};

// The texts of TDlgBookmark for one slot.
struct TBookmarkDialog {
  std::string set_no;                 // LabelSetNo
  std::string currently;              // LabelCurrently
  std::array<std::string, 3> items;   // RadioGroup: passage, commentary, book
  int selected = 0;                   // preselected item
};

class TBookmarkModel {
 public:
  static constexpr int kSlots = 10;
  using Slots = std::array<TBookmarkSlot, kSlots>;

  explicit TBookmarkModel(Slots& slots) : slots_(slots) {}
  TBookmarkModel(const TBookmarkModel&) = delete;
  TBookmarkModel& operator=(const TBookmarkModel&) = delete;

  const TBookmarkSlot& Slot(int slot) const { return slots_[static_cast<size_t>(slot)]; }

  // Go command: "&1: (Not in use)", "&1: John 3:16", "&1: SME: Genesis 1:1".
  std::string GoCaption(int slot) const;
  // A passage is always enabled, an unused slot never; a comment or book
  // entry only while a commentary or book of exactly that abbreviation
  // (case-sensitive) is loaded.
  bool GoEnabled(int slot, const std::vector<std::string>& commentary_abbrevs,
                 const std::vector<std::string>& book_abbrevs) const;
  // Where following the slot leads with these modules loaded (abbreviations
  // in the order of the commentary and book lists); kNone when it leads
  // nowhere (unused, module not loaded, stored position outside the Bible).
  TBookmarkTarget Follow(int slot, const std::vector<std::string>& commentary_abbrevs,
                         const std::vector<std::string>& book_abbrevs) const;

  // "Set Bookmark 1..." .. "Set Bookmark 10...".
  static std::string SetCaption(int slot);
  // "Clear Bookmark &1" .. "Clear Bookmark 1&0".
  static std::string ClearCaption(int slot);
  static std::string ClearAllCaption() { return "Clear &All Bookmarks"; }
  // The panes' context-menu Set commands: "&1, not currently used",
  // "&1: currently \"John 3:16\"", "&1: currently \"SME: Genesis 1:1\"".
  std::string ContextSetCaption(int slot) const;

  // Overwrite a slot. Abbreviations are cut to 15 characters, captions to 70.
  void SetPassage(int slot, const std::string& bible_abbrev, const TQMBibleModule& titles, int verse_index);
  void SetComment(int slot, const std::string& commentary_abbrev, const TQMBibleModule& titles,
                  int verse_position);
  void SetBookEntry(int slot, const std::string& book_abbrev, const std::string& entry_title);
  void Clear(int slot);
  void ClearAll();

  // The Set Bookmark dialog for slot, and what OK with item `choice` does. An
  // item whose pane has nothing to offer leaves the slot unchanged (returns
  // false).
  TBookmarkDialog PrepareDialog(int slot, const TBookmarkPlaces& places, const TQMBibleModule& reference) const;
  bool ApplyDialog(int slot, int choice, const TBookmarkPlaces& places, const TQMBibleModule& reference);

 private:
  TBookmarkSlot& MutableSlot(int slot) { return slots_[static_cast<size_t>(slot)]; }

  Slots& slots_;
};

}  // namespace qm
