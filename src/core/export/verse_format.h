// Verse text as a self-contained passage for the clipboard, export files and
// printing, in one of six styles, as plain text or as a simple HTML
// fragment; and compact reference texts of verse lists.
//
// Styles (TVerseFormatOptions::VerseExportStyle):
//   0 A, 1 B  reference heading first, then the verses run together;
//   2 C, 3 D  verses run together, heading in parentheses at the end;
//   4 E, 5 F  one verse per paragraph, each introduced by its reference at
//             the start of a chapter and by its verse number inside one.
// A, C, E name books by their short titles; B, D, F by their long titles.
// A style outside 0..5 formats as A.
//
// Reference headings: "Book c:v", "Book c:v-v", "Book c:v-c:v" or
// "Book c:v - Book c:v" (one verse, one chapter, one book, several books).
//
// Display settings read from the settings object at every call: the Bible
// pane record's FootnotesColor, StrongsLinkColor and ItalicsMode, and
// HebrewFontName, GreekFontName. Strong's words and transliterations come
// from the Strong's data (may be null: empty words). Both must outlive the
// formatter. Formatting never fails: out-of-range verses show the module's
// bracketed error texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/modules/bible_module.h"
#include "core/modules/strongs_module.h"
#include "core/refs/verse_sets.h"
#include "core/shell/settings.h"

namespace qm {

struct TVerseFormatOptions {
  int32_t VerseExportStyle = 0;  // 0..5 = A..F
  bool IncludeBrackets = false;  // plain text: keep "[" "]" around supplied words
  bool IncludeFootnotes = false;
  bool IncludeVersionTag = false;  // add the translation's abbreviation

  static TVerseFormatOptions FromSettings(const TSettings& settings);
  void StoreIn(TSettings* settings) const;
  bool operator==(const TVerseFormatOptions&) const = default;
};

class TVerseFormatter {
 public:
  TVerseFormatter(const TSettings& settings, const TQMStrongsDataModule* strongs);
  TVerseFormatter(const TVerseFormatter&) = delete;
  TVerseFormatter& operator=(const TVerseFormatter&) = delete;

  // One passage, verse indexes first..last inclusive, trailing blanks
  // removed. Verses are read with the module's show-Strong's flag; a
  // " with Strong's Links" module adds each marked word's Hebrew or Greek
  // word (HTML) or " <transliteration>" (plain text). Small text ("<<"
  // ... ">>") is smaller type in HTML; plain text keeps its words without
  // the marks.
  std::string FormatVerseRange(int first, int last, const TQMBibleModule& module, bool html,
                               const TVerseFormatOptions& options) const;

  // Every range formatted and followed by CR LF CR LF, trailing blanks of
  // the whole removed.
  std::string FormatVerseRanges(const TVerseRangeList& ranges, const TQMBibleModule& module,
                                const TVerseFormatOptions& options, bool html) const;

  // Verse indexes first..last in several versions: one block per verse
  // holding each version's text of that verse (FormatVerseRange of the one
  // verse, always with the version tag) on its own line, in the order
  // given; blocks are separated by an empty line, in HTML by "<p>" (lines by
  // "<br>"). Null versions are skipped. Trailing blanks removed.
  std::string FormatParallelRange(int first, int last, const std::vector<const TQMBibleModule*>& versions, bool html,
                                  const TVerseFormatOptions& options) const;
  // Every range in parallel, ranges separated as blocks are.
  std::string FormatParallelRanges(const TVerseRangeList& ranges, const std::vector<const TQMBibleModule*>& versions,
                                   const TVerseFormatOptions& options, bool html) const;

  // The example of the formatting dialog: John 1:1-13 (verse indexes
  // 26046..26058) of the reference Bible, as plain text.
  static constexpr int kExampleFirst = 26046;
  static constexpr int kExampleLast = 26058;
  std::string FormatExample(const TQMBibleModule& reference_bible, const TVerseFormatOptions& options) const {
    return FormatVerseRange(kExampleFirst, kExampleLast, reference_bible, false, options);
  }

 private:
  void AddStrongs(std::string* text, bool html) const;

  const TSettings& settings_;
  const TQMStrongsDataModule* strongs_;
};

// Compact references of a verse list with the module's long titles: runs of
// consecutive verses as "c:v-v", other verses of a chapter after ",", other
// chapters after "; ", other books after "; " with the title. Genesis 1:1,
// 1:2, 1:3, 1:5, 2:1, Exodus 1:1 give "Genesis 1:1-3,5; 2:1; Exodus 1:1".
// Gap markers (0xFFFF) are skipped.
std::string VerseListToRefText(const TVerseList& list, const TQMBibleModule& module);

// The reference heading of verse indexes first..last (see above), with the
// module's short or long book titles.
std::string RangeHeading(const TQMBibleModule& module, int first, int last, bool long_titles);

// The headings of all ranges with long titles, joined by "; ", and the
// module's abbreviation in parentheses: "Psalms 23:1-6 (KJV)". The title of
// exported and printed passages.
std::string RangesTitle(const TVerseRangeList& ranges, const TQMBibleModule& module);

}  // namespace qm
