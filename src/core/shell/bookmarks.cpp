/*
 * Keeps the bookmark slots and turns them into menu captions, dialog texts and navigation targets.
 * Each setter stores a module abbreviation, a position and a caption, with every text cut to its
 * stored width. Follow and GoEnabled resolve the abbreviation against the caller's current
 * commentary and book lists, so a bookmark whose module is gone stays stored but leads nowhere.
 * PrepareDialog and ApplyDialog share the TBookmarkPlaces that describe what the panes show, and
 * ApplyDialog refuses choices the dialog showed as unavailable.
 */
#include "core/shell/bookmarks.h"

#include <algorithm>

#include "core/modules/bible_module.h"
#include "core/refs/verse_sets.h"

namespace qm {

namespace {

// Cuts to n bytes so that texts fit the stored fields of 15 and 70.
std::string Cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// Returns -1 when name is absent; among duplicates the first match wins.
int IndexOf(const std::vector<std::string>& names, const std::string& name) {
  auto it = std::find(names.begin(), names.end(), name);
  return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

}  // namespace

// Slot 0 is shown as bookmark 10 with the label "1&0"; any other slot gets "&" plus its number,
// e.g. "&3".
std::string BookmarkLabel(int slot) { return slot == 0 ? "1&0" : "&" + std::to_string(slot); }

int BookmarkNumber(int slot) { return slot == 0 ? 10 : slot; }

// Resolves the verse index through the given Bible and joins the book title, chapter and verse
// into a caption of the form "John 3:16".
std::string VerseCaption(const TQMBibleModule& bible, int verse_index, bool long_title) {
  int book = 0, chapter = 0, verse = 0;
  bible.GetVerseRef(verse_index, book, chapter, verse);
  const std::string title = long_title ? bible.GetLongBookTitle(book) : bible.GetShortBookTitle(book);
  return title + " " + std::to_string(chapter) + ":" + std::to_string(verse);
}

std::string TBookmarkModel::GoCaption(int slot) const {
  const TBookmarkSlot& s = Slot(slot);
  const std::string label = BookmarkLabel(slot);
  switch (s.BookmarkKind) {
    case kBookmarkPassage: return label + ": " + s.Caption;
    case kBookmarkComment:
    case kBookmarkBookEntry: return label + ": " + s.Abbreviation + ": " + s.Caption;
    default: return label + ": (Not in use)";
  }
}

bool TBookmarkModel::GoEnabled(int slot, const std::vector<std::string>& commentary_abbrevs,
                               const std::vector<std::string>& book_abbrevs) const {
  const TBookmarkSlot& s = Slot(slot);
  switch (s.BookmarkKind) {
    // A passage is always enabled; Follow is what rejects an out-of-range verse.
    case kBookmarkPassage: return true;
    case kBookmarkComment: return IndexOf(commentary_abbrevs, s.Abbreviation) >= 0;
    case kBookmarkBookEntry: return IndexOf(book_abbrevs, s.Abbreviation) >= 0;
    default: return false;
  }
}

TBookmarkTarget TBookmarkModel::Follow(int slot, const std::vector<std::string>& commentary_abbrevs,
                                       const std::vector<std::string>& book_abbrevs) const {
  const TBookmarkSlot& s = Slot(slot);
  TBookmarkTarget t;
  switch (s.BookmarkKind) {
    case kBookmarkPassage:
      // A stored verse outside the Bible (a damaged or foreign value) leads
      // nowhere rather than to a verse the panes cannot show.
      if (s.Position >= 1 && s.Position <= kVerseCountStandard) {
        t.kind = TBookmarkTarget::kBibleVerse;
        t.verse_index = s.Position;
      }
      break;
    case kBookmarkComment: {
      const int c = IndexOf(commentary_abbrevs, s.Abbreviation);
      // Comment positions run from 0 to one below kVerseCountStandard, each one less than the
      // verse indexes accepted for passages.
      if (c >= 0 && s.Position >= 0 && s.Position < kVerseCountStandard) {
        t.kind = TBookmarkTarget::kComment;
        t.commentary = c;
        t.verse_position = s.Position;
      }
      break;
    }
    case kBookmarkBookEntry: {
      const int b = IndexOf(book_abbrevs, s.Abbreviation);
      if (b >= 0) {
        t.kind = TBookmarkTarget::kBookEntry;
        t.book = b;
        // The stored position is -1 for book entries, so the target carries the entry title, cut
        // to 70 bytes when it was stored.
        t.entry_title = s.Caption;
      }
      break;
    }
    default: break;
  }
  return t;
}

std::string TBookmarkModel::SetCaption(int slot) {
  return "Set Bookmark " + std::to_string(BookmarkNumber(slot)) + "...";
}

std::string TBookmarkModel::ClearCaption(int slot) { return "Clear Bookmark " + BookmarkLabel(slot); }

std::string TBookmarkModel::ContextSetCaption(int slot) const {
  const TBookmarkSlot& s = Slot(slot);
  const std::string label = BookmarkLabel(slot);
  switch (s.BookmarkKind) {
    case kBookmarkPassage: return label + ": currently \"" + s.Caption + "\"";
    case kBookmarkComment:
    case kBookmarkBookEntry: return label + ": currently \"" + s.Abbreviation + ": " + s.Caption + "\"";
    default: return label + ", not currently used";
  }
}

void TBookmarkModel::SetPassage(int slot, const std::string& bible_abbrev, const TQMBibleModule& titles,
                                int verse_index) {
  // Passages store the verse index with a caption that uses the short book title.
  MutableSlot(slot) = TBookmarkSlot{kBookmarkPassage, Cut(bible_abbrev, TBookmarkSlot::kMaxAbbrev), verse_index,
                                    Cut(VerseCaption(titles, verse_index, false), TBookmarkSlot::kMaxCaption)};
}

void TBookmarkModel::SetComment(int slot, const std::string& commentary_abbrev, const TQMBibleModule& titles,
                                int verse_position) {
  // Comments store the verse position but caption the verse at position + 1 with the long book
  // title: position 0 shows verse index 1.
  MutableSlot(slot) =
      TBookmarkSlot{kBookmarkComment, Cut(commentary_abbrev, TBookmarkSlot::kMaxAbbrev), verse_position,
                    Cut(VerseCaption(titles, verse_position + 1, true), TBookmarkSlot::kMaxCaption)};
}

void TBookmarkModel::SetBookEntry(int slot, const std::string& book_abbrev, const std::string& entry_title) {
  MutableSlot(slot) = TBookmarkSlot{kBookmarkBookEntry, Cut(book_abbrev, TBookmarkSlot::kMaxAbbrev), -1,
                                    Cut(entry_title, TBookmarkSlot::kMaxCaption)};
}

// Clearing resets the slot to its defaults: unused kind, empty texts and position -1.
void TBookmarkModel::Clear(int slot) { MutableSlot(slot) = TBookmarkSlot{}; }

void TBookmarkModel::ClearAll() {
  for (int i = 0; i < kSlots; ++i) Clear(i);
}

TBookmarkDialog TBookmarkModel::PrepareDialog(int slot, const TBookmarkPlaces& places,
                                              const TQMBibleModule& reference) const {
  TBookmarkDialog d;
  d.set_no = "Set Bookmark #" + std::to_string(BookmarkNumber(slot));
  const TBookmarkSlot& s = Slot(slot);
  switch (s.BookmarkKind) {
    case kBookmarkPassage: d.currently = "Currently " + s.Caption; break;
    case kBookmarkComment:
    case kBookmarkBookEntry: d.currently = "Currently " + s.Abbreviation + ": " + s.Caption; break;
    default: d.currently = "Currently not in use."; break;
  }
  // items 0, 1 and 2 match ApplyDialog's choices; the commentary caption uses position + 1, as
  // SetComment does.
  d.items[0] = VerseCaption(reference, places.bible_verse, false);
  d.items[1] = places.has_commentary
                   ? places.commentary_abbrev + ": " + VerseCaption(reference, places.commentary_position + 1, true)
                   : "(no commentaries loaded)";
  if (!places.has_book) {
    d.items[2] = "(no dictionaries loaded)";
  } else if (!places.has_entry) {
    d.items[2] = "(no dictionary entry selected)";
  } else {
    d.items[2] = places.book_abbrev + ": " + places.entry_title;
  }
  // The preselected item follows the focused pane; any other focus selects the Bible item.
  d.selected = places.focus == TBookmarkPlaces::kBookFocus         ? 2
               : places.focus == TBookmarkPlaces::kCommentaryFocus ? 1
                                                                   : 0;
  return d;
}

bool TBookmarkModel::ApplyDialog(int slot, int choice, const TBookmarkPlaces& places,
                                 const TQMBibleModule& reference) {
  // Choices 1 and 2 return false, leaving the slot unchanged, when PrepareDialog showed them as
  // unavailable; choice 0 always stores, and any other choice returns false.
  switch (choice) {
    case 0:
      SetPassage(slot, places.bible_abbrev, reference, places.bible_verse);
      return true;
    case 1:
      if (!places.has_commentary) return false;
      SetComment(slot, places.commentary_abbrev, reference, places.commentary_position);
      return true;
    case 2:
      if (!places.has_book || !places.has_entry) return false;
      SetBookEntry(slot, places.book_abbrev, places.entry_title);
      return true;
    default: return false;
  }
}

}  // namespace qm
