/*
 * Turns the QuickJump text into a verse index. Text containing any letter goes through
 * ParseVerseRefs against the shown Bible. Digits-only text is resolved against the book and
 * chapter of current_verse in the reference Bible. The result says whether the text was
 * understood, and which verse to show, with 0 meaning none.
 */
#include "core/shell/quick_jump.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/refs/reference_parser.h"
#include "core/render/text_ops.h"

namespace qm {

TQuickJump ParseQuickJump(std::string_view raw, int current_verse, const TQMBibleModule& bible,
                          const TQMBibleModule& reference) {
  TQuickJump jump;
  const std::string_view text = Trim(raw);
  if (text.empty()) return jump;
  if (std::any_of(text.begin(), text.end(), [](char c) { return IsAsciiLetter(c); })) {
    int stop = 0;
    TVerseRangeList ranges;
    ParseVerseRefs(text, bible, stop, ranges);
    if (ranges.empty()) jump.recognized = false;
    else jump.verse = ranges.front().StartVerse;
    return jump;
  }
  int book = 0, chapter = 0, verse = 0;
  // A current_verse of 0 or below is read as verse 1, so the shorthand always has a book and
  // chapter to start from.
  reference.GetVerseRef(std::max(current_verse, 1), book, chapter, verse);
  size_t sep = text.find(':');
  // A colon wins over a dot. In "4:2.1" the chapter part is "4".
  if (sep == std::string_view::npos) sep = text.find('.');
  int32_t n = 0;
  if (sep != std::string_view::npos) {
    if (!ParseLinkInt(Trim(text.substr(0, sep)), &n)) {
      jump.recognized = false;
      return jump;
    }
    chapter = n;
    int32_t v = 0;
    // At most four characters after the separator are parsed. In "4:x" the verse is 1; "4:2" is
    // chapter 4, verse 2 of the current book.
    verse = ParseLinkInt(Trim(text.substr(sep + 1, 4)), &v) ? v : 1;
  } else if (ParseLinkInt(text, &n)) {
    // "5" and "-5" both give verse 5 of the current chapter.
    verse = std::abs(n);
  } else {
    jump.recognized = false;
    return jump;
  }
  // A place the reference Bible cannot index comes back negative and becomes 0, so nothing is
  // shown while recognized stays true.
  jump.verse = std::max(0, reference.GetVerseIndex(book, chapter, verse));
  return jump;
}

}  // namespace qm
