// TResourceViewRenderer: the page builder behind the entry frame of the book
// and commentary panes. It turns the stored text of a book entry or a
// comment (an HTML fragment with control codes) into the page the display
// shows, and keeps what the page refers to.
//
// Control codes of stored text (terminator: byte 0x08):
//   0x01 text 0x08    text in the Hebrew font ("Basic Hebrew")
//   0x02 text 0x08    text in the Greek font ("Symbol")
//   0x03 n 0x08       Hebrew Strong's link, the digits are target and text
//   0x04 n 0x08       Greek Strong's link
//   0x05 list 0x08    verse-link list (link_target.h), see RenderVerseLinks
//   0x06 hex 0x08     link to the entry at that position of the link list
//   0x0E d1 d2        link to the comment on the verse with base-205
//                     index d1 d2 (no terminator)
// A code whose terminator is missing takes the rest of the text as its run
// and is closed at the end, so the page stays well formed. A 0x06 position
// outside the link list, or a hexadecimal field that is not a number,
// renders as a bracketed "[Non-fatal internal error: ...]" text, without a
// link. Font runs are emitted as <font face=...> elements around the legacy
// bytes (legacy_fonts.h).
//
// The reference Bible (abbreviation "KJV") names books and chapters; it and
// the settings object must outlive the renderer. Settings read at every
// call: LinkMultipleVerses, KeyHiLightColor. Not copyable.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/modules/bible_module.h"
#include "core/refs/verse_sets.h"
#include "core/shell/settings.h"

namespace qm {

class TResourceViewRenderer {
 public:
  // REQUIRES: reference_bible != nullptr.
  TResourceViewRenderer(const TSettings& settings, const TQMBibleModule* reference_bible);
  TResourceViewRenderer(const TResourceViewRenderer&) = delete;
  TResourceViewRenderer& operator=(const TResourceViewRenderer&) = delete;

  // Set by the owning pane before each page: an HTML fragment shown in small
  // print above the text (empty for none).
  std::string HeaderLink;

  // The page for one entry or comment, without its final space, ready for
  // the display. title is the entry title or the verse reference;
  // highlight is a verse index to mark (0 or any non-verse: none);
  // link_list resolves 0x06 and 0x0E codes (a book's Titles, a
  // commentary's CommentedVerses). Rebuilds ReferencedVerses and clears
  // AnchorPlaced first. After loading the page, the display scrolls to
  // HighlightAnchor(highlight) when highlight is not 0.
  std::string ShowResource(std::string_view text, std::string_view title, int highlight,
                           const std::vector<std::string>& link_list);

  // The HTML of one verse-link list: one "vrl:" link around the whole list,
  // each item also its own "vr:" link unless LinkMultipleVerses is set.
  // Items join with "," (same chapter), "; " (same book) or "; " and the
  // bold book name. An item whose range would pass verse 31102 shows its
  // first verse only; an item whose start is not a verse is left out. Items
  // containing `highlight` are coloured; the first of them on the page gets
  // the anchor "v" + highlight. Sets the bits of every listed verse in
  // ReferencedVerses.
  std::string RenderVerseLinks(std::string_view list, int highlight);

  // Verse indexes referred to by the current page, ascending.
  std::vector<int> GetReferencedVerses() const;
  const TKeyLocation& ReferencedVerses() const { return referenced_; }
  bool AnchorPlaced() const { return anchor_placed_; }

  // The anchor a page places at its highlighted verse: "#v" + verse index.
  static std::string HighlightAnchor(int highlight);

 private:
  class HtmlVisitor;

  const TSettings& settings_;
  const TQMBibleModule* bible_;
  TKeyLocation referenced_;
  bool anchor_placed_ = false;
};

// Header links the book and commentary panes put above a text.
std::string EditEntryHeaderLink(int entry);       // <a href="editd:%d">Edit this entry</a>
std::string EditCommentHeaderLink(int position);  // <a href="editc:%d">Edit this comment</a>
// <a href="stgsrch:H%d">Search for H%d in %s</a>, or the "G" form.
std::string StrongsSearchHeaderLink(bool hebrew, int number, std::string_view bible_abbrev);

}  // namespace qm
