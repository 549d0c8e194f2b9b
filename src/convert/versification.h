// The standard versification (66 books, 31102 verses) as the converter
// sees it: book titles chosen for the reference parser, OSIS book ids, and
// references in OSIS form turned into verse-index ranges.
//
// Book titles: the long title is the book's full English name as users read
// it ("1 John", "Song of Solomon", "Revelation"); the short title is the
// same text. The reference parser matches a typed word against the long
// title exactly or as a prefix of the short title with its first space
// removed, so with these titles every name written without spaces
// ("1Samuel", "Psalms"), every prefix of at least two letters ("Gen",
// "1Ki", "Ps", "Psalm", "Jam") and "1 John" with its space find the book.
// Of the parser's fixed aliases, "jn" (-> "joh"), "dt" (-> "de") and "ca"
// (-> "so") find John, Deuteronomy and Song of Solomon; "mk" (-> "mr"),
// "jdg" (-> "jg") and "mtt" (-> "mt") match no title, and neither do the
// abbreviations that are no prefix ("Mt", "Lk", "Jas", "Phlm", "1Kgs"):
// the parser finds those in its own table of everyday book names, which it
// consults where the titles find nothing. The short title stays the full
// name because it is what the Bible pane's book list and copied references
// show.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/refs/verse_sets.h"

namespace qm::convert {

struct BookName {
  const char* osis;   // OSIS book id ("Gen", "1Sam", "Rev")
  const char* title;  // long and short title
};

// The 66 books in order; entry b - 1 is book b.
const std::vector<BookName>& StandardBooks();

// Book number (1..66) of an OSIS book id (exact, case-sensitive), or 0.
int BookFromOsis(std::string_view osis);

class Versification {
 public:
  // chapters[b - 1][c - 1] = number of verses of book b, chapter c.
  // REQUIRES: 66 books.
  explicit Versification(std::vector<std::vector<int>> chapters);

  int TotalVerses() const { return total_; }
  int ChapterCount(int book) const;
  int VerseCount(int book, int chapter) const;  // 0 when out of range

  // Verse index (1-based) of an existing verse, 0 otherwise.
  int Index(int book, int chapter, int verse) const;
  // Book, chapter and verse of an index; false when out of range.
  bool Ref(int index, int* book, int* chapter, int* verse) const;

 private:
  std::vector<std::vector<int>> chapters_;
  std::vector<std::vector<int>> first_;  // first verse index of each chapter
  int total_ = 0;
};

// Reads an OSIS reference list ("Gen.1.1", "Gen.1.1-Gen.1.3", "Ps.23",
// "Jude", "Matt.5.3 Matt.5.5", work prefixes such as "Bible:" and grain
// suffixes "!a" ignored) into ranges in the order given. A chapter or book
// alone covers all its verses; a range end past its chapter or book is cut
// to the last verse; an end before its start is read as the start alone.
// Returns the number of parts that named no verse of the versification
// (unknown book, chapter or verse), which are left out.
int ParseOsisRefs(std::string_view refs, const Versification& v11n, TVerseRangeList* out);

}  // namespace qm::convert
