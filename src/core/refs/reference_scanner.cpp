#include "core/refs/reference_scanner.h"

#include <algorithm>
#include <utility>

#include "core/refs/reference_parser.h"

namespace qm {

namespace {

// Blanks and control characters: what separates words here, as in the
// parser.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool IsWordChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

bool OneOf(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// The ranges the parser reads in s, and how many characters of s that took
// (0 when it read no reference).
size_t ReadReference(std::string_view s, const TQMBibleModule& bible, TVerseRangeList* ranges) {
  int stop = -1;
  ranges->clear();
  ParseVerseRefs(s, bible, stop, *ranges);
  if (stop < 2 || ranges->empty()) return 0;
  return std::min(ParseVerseRefsOrigin(s) + static_cast<size_t>(stop), s.size());
}

}  // namespace

size_t ScanReference(std::string_view text, const TQMBibleModule& bible, TVerseRangeList* ranges) {
  size_t len = ReadReference(text, bible, ranges);
  if (len == 0) return 0;
  // The shortest run of whole words that reads as the same ranges, cutting
  // off only separators and punctuation (the words of a book name, as in
  // "Song of Solomon", read as the same ranges as its first word).
  for (size_t cut = 0; cut < len; ++cut) {
    const bool word_end = !IsBlank(text[cut]) && (cut + 1 == len || IsBlank(text[cut + 1]));
    if (!word_end) continue;
    const std::string_view cut_off = text.substr(cut + 1, len - (cut + 1));
    if (std::any_of(cut_off.begin(), cut_off.end(), IsWordChar)) continue;
    TVerseRangeList shorter;
    const size_t n = ReadReference(text.substr(0, cut + 1), bible, &shorter);
    if (n > 0 && shorter == *ranges) {
      len = cut + 1;
      break;
    }
  }
  // A word without digits after a blank that adds a reference is prose;
  // after "," or ";" it continues the list.
  for (;;) {
    size_t end = len;
    while (end > 0 && IsBlank(text[end - 1])) --end;
    size_t start = end;
    while (start > 0 && !IsBlank(text[start - 1])) --start;
    if (start == 0) break;
    const std::string_view word = text.substr(start, end - start);
    if (word.find_first_of("0123456789") != std::string_view::npos) break;
    size_t prev = start;
    while (prev > 0 && IsBlank(text[prev - 1])) --prev;
    if (prev == 0 || OneOf(text[prev - 1], ",;")) break;
    TVerseRangeList shorter;
    if (ReadReference(text.substr(0, prev), bible, &shorter) == 0 || shorter == *ranges) break;
    len = prev;
    *ranges = std::move(shorter);
  }
  while (len > 0 && IsBlank(text[len - 1])) --len;
  if (len > 1 && OneOf(text[len - 1], ",.;")) {
    // "3:16." may have been read with the "." as a separator: read again
    // without it.
    TVerseRangeList exact;
    if (ReadReference(text.substr(0, len - 1), bible, &exact) > 0) {
      --len;
      *ranges = std::move(exact);
    }
  }
  return len;
}

}  // namespace qm
