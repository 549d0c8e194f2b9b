// OSIS or TEI text of a commentary, book or lexicon entry (UTF-8) to the
// stored text of book entries and comments: an HTML fragment in
// Windows-1252 with the control codes of resource text:
//
//   Greek / Hebrew words        0x02 / 0x01 + font bytes + 0x08
//   <reference osisRef=...>     0x05 verse-link list 0x08 (VerseRangesToText);
//       references separated only by "," ";" and blanks join one list, since
//       the list renders its own separators; the visible text of a
//       reference is replaced by the list, and a reference that names no
//       verse stays as its visible text
//   <ref target="Work:KEY">     0x06 hex position 0x08 when it names an
//                               entry of the same book (links.entry)
//   <reference osisRef="Work:Mt 7:22">
//                               0x0E d1 d2 when it names a comment of the
//                               same commentary (links.comment)
//   <ref target="StrongsHebrew:433">H433</ref>
//                               "H" 0x03 "433" 0x08 (Greek: "G" 0x04 ...);
//                               the letter shown decides the language
//   <w lemma="strong:G2078">    its text, then " G" 0x04 "2078" 0x08
//   paragraph marks, <p>        "<p>";  <lb/>  "<br>";  titles  "<p><b>...</b><p>"
//   <hi> bold/italic/super/sub  <b> <i> <sup> <sub>;  lists  <ul><li>
//   tables                      one line per row, its cells joined by
//                               " \x97 " (a blank before a cell in
//                               parentheses); label cells in <b>
// Other elements keep their text. "&", "<" and ">" of the text are written
// as HTML entities.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/ansi_text.h"
#include "core/refs/verse_sets.h"

namespace qm::convert {

constexpr int kEntryNotFound = -2;

struct ResourceLinks {
  // A scripture reference (osisRef) to verse ranges; returns the number of
  // parts that named no verse. Unset: references stay text.
  std::function<int(std::string_view ref, TVerseRangeList* out)> scripture;
  // Position of the entry a "Work:KEY" target names in this book; -1 when
  // the target is not an entry of this book, kEntryNotFound when it is but
  // the book has no such entry (its text stays).
  std::function<int(std::string_view target)> entry;
  // Verse index of the comment a target names in this commentary, or 0.
  std::function<int(std::string_view target)> comment;
};

struct ResourceStats {
  int references = 0;     // scripture references read
  int unresolved = 0;     // references, or parts of them, naming no verse
  std::vector<std::string> unresolved_examples;
  int lists = 0;          // verse-link lists written
  int entry_links = 0;
  int entries_missing = 0;  // entry links to entries the book lacks
  int comment_links = 0;
  int strongs_links = 0;
};

class ResourceConverter {
 public:
  ResourceConverter(AnsiEncoder* encoder, ResourceLinks links) : encoder_(encoder), links_(std::move(links)) {}

  // Drop "{" and "}" from the text (Strong's dictionaries use them as
  // marks of their own).
  void set_drop_braces(bool v) { drop_braces_ = v; }

  std::string Convert(std::string_view raw);

  const ResourceStats& stats() const { return stats_; }

 private:
  AnsiEncoder* encoder_;
  ResourceLinks links_;
  ResourceStats stats_;
  bool drop_braces_ = false;
};

}  // namespace qm::convert
