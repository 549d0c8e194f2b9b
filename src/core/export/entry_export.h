// Book entries and comments as exportable text: the stored control codes
// (resource_renderer.h lists them) become readable references and titles,
// and for plain text the HTML becomes line breaks and text.
//
//   verse-link list (0x05 ... 0x08)  -> VerseListToRefText of all its verses
//                                       (an item whose range would pass verse
//                                       31102 counts as its first verse)
//   entry link (0x06 hex 0x08)       -> book: the title of that entry;
//                                       commentary: "See cmt. on " + the
//                                       commented verse at that position
//   comment link (0x0E d1 d2)        -> book: removed; commentary:
//                                       "See cmt. on " + the verse reference
//   Strong's links (0x03/0x04 n 0x08)-> the number
//   font runs (0x01/0x02 ... 0x08)   -> plain: the run with its codes kept
//                                       (ScriptRunsToUtf8 in util/
//                                       script_fonts.h gives real Hebrew
//                                       and Greek); HTML: a <font> element
//                                       of the legacy face (legacy_fonts.h)
// Lines are joined into one (blank lines dropped); plain text then maps
// <p>, <br>, <blockquote> to line breaks and drops all other tags.
// Exported lines end with CR LF. An entry link outside the link list gives a
// bracketed "[Non-fatal internal error: ...]" text. Nothing here throws: a
// damaged entry or comment record is exported as its error text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/modules/bible_module.h"
#include "core/modules/book_module.h"
#include "core/modules/commentary_module.h"
#include "core/refs/verse_sets.h"
#include "core/util/stored_text.h"

namespace qm {

// The link runs of stored book and commentary text as reading text, shared
// by the exported and the terminal's plain forms: a Strong's link becomes
// its number; a verse-link list, an entry link (looked up in the resource's
// link list) and a closed comment link go to the hooks, which write their
// own wording to *out_. Text and font runs are left to the subclass.
class TReadableLinksVisitor : public TStoredTextVisitor {
 public:
  // links: the resource's link list (book titles, or commented verses of a
  // commentary). REQUIRES: links and *out outlive the visitor.
  TReadableLinksVisitor(const std::vector<std::string>& links, std::string* out) : links_(links), out_(out) {}

  void Run(const TStoredRun& run) override;

 protected:
  // list: the bytes between 0x05 and its terminator.
  virtual void VerseLinks(std::string_view list) = 0;
  // target: the link list's entry the hexadecimal index names, nullptr when
  // it names none.
  virtual void EntryLink(const std::string* target, std::string_view hex) = 0;
  // verse: the two base-205 digits' value, not range-checked.
  virtual void CommentLink(uint32_t verse) = 0;

  const std::vector<std::string>& links_;
  std::string* out_;
};

// Text without control bytes (0x01..0x06, 0x08) and with each tag replaced
// by one space, for searching book and commentary text. Tags are taken from
// the front while the first "<" comes before the first ">".
std::string StripDisplayCodes(std::string_view text);
// The same into *out, reusing its storage (for scans over many texts).
// REQUIRES: text does not view *out.
void StripDisplayCodes(std::string_view text, std::string* out);

std::string EntryTextForExport(std::string_view text, const TQMDictionaryModule& book, const TQMBibleModule& bible,
                               bool plain);
std::string EntryTextForExport(std::string_view text, const TQMCommentaryModule& commentary,
                               const TQMBibleModule& bible, bool plain);

// Every commented verse of the ranges, in order, under a heading
// ("[[ ABBREV BOOK c:v ]]" in plain text, upper case). Empty when none of
// the verses has a comment.
std::string CommentaryRangesText(const TVerseRangeList& ranges, const TQMBibleModule& bible,
                                 const TQMCommentaryModule& commentary, bool plain);

// Entries first..last (clamped to the book) under "[[ ABBREV - Title ]]"
// headings (plain) or bold headings (HTML).
std::string BookEntriesText(int first, int last, const TQMBibleModule& bible, bool plain,
                            const TQMDictionaryModule& book);

}  // namespace qm
