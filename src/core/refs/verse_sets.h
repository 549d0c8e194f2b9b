// Verse collections passed around the whole system.
//
//   TKeyLocation    a bit set over verse indexes: bit b = verse index b + 1.
//                   Always Size / 32 + 2 words; the spare bits are never set
//                   by the search, but operations run over all words.
//   TVerseList      ordered 16-bit verse indexes; 0xFFFF is a gap marker
//                   that renders as an empty line.
//   TVerseRange     StartVerse..EndVerse (signed verse indexes, inclusive);
//                   StartVerse -1 is a parser placeholder.
//   TKeyArray       the search keys that matched (for highlighting).
//
// VerseRangesToText writes a range list in the compact form books and
// commentaries store: "start," for a single verse, "start+length," for a
// range (base-205 numbers), last comma removed. Ranges that start below 1,
// end past 31102 or end before they start are left out. TextToVerseRanges
// reads it back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

constexpr int kVerseCountStandard = 31102;
constexpr int kLastOldTestamentVerse = 23145;
constexpr int kFirstNewTestamentVerse = 23146;
constexpr uint16_t kVerseListGap = 0xFFFF;

using TLongWordArray = std::vector<uint32_t>;
using TVerseList = std::vector<uint16_t>;
using TKeyArray = std::vector<std::string>;

struct TVerseRange {
  int32_t StartVerse = 0;
  int32_t EndVerse = 0;
  bool operator==(const TVerseRange&) const = default;
};
using TVerseRangeList = std::vector<TVerseRange>;

class TKeyLocation {
 public:
  explicit TKeyLocation(uint16_t size = kVerseCountStandard);

  // REQUIRES: b < 32 * word count (bits past Size lie in the spare words).
  bool Test(uint32_t b) const { return (Bits[b >> 5] >> (b & 31)) & 1u; }
  void Assign(uint32_t b, bool value) {
    if (value) Bits[b >> 5] |= 1u << (b & 31);
    else Bits[b >> 5] &= ~(1u << (b & 31));
  }
  void Clear();
  // REQUIRES: other has the same Size.
  void OrWith(const TKeyLocation& other);
  void AndWith(const TKeyLocation& other);
  // 32 x the index of the first non-zero word, the last (spare) word not
  // examined; 32 x (word count - 1) when all are zero.
  uint32_t FirstBlock() const;

  uint16_t Size;
  TLongWordArray Bits;
};

std::string VerseRangesToText(const TVerseRangeList& ranges);

// Reads a compact range text: items split on ",", "a+b" = a..a+b. Empty
// items are skipped; the numbers are not range-checked (callers check them).
TVerseRangeList TextToVerseRanges(std::string_view text);

}  // namespace qm
