/*
 * Implements the verse bit set's word-wise operations and the compact range text conversion.
 * TKeyLocation keeps its bits in 32-bit words that OrWith and AndWith combine index by index.
 * VerseRangesToText writes each valid range as a start and an optional "+length", joined by
 * commas. TextToVerseRanges splits on commas and rebuilds start..start+length.
 */
#include "core/refs/verse_sets.h"

#include "core/util/base205.h"

namespace qm {

// For the default 31102 verses this gives 971 + 2 = 973 words, which is 31136 bits.
TKeyLocation::TKeyLocation(uint16_t size) : Size(size), Bits(size / 32 + 2, 0u) {}

void TKeyLocation::Clear() {
  for (auto& w : Bits) w = 0;
}

void TKeyLocation::OrWith(const TKeyLocation& other) {
  for (size_t i = 0; i < Bits.size() && i < other.Bits.size(); ++i) Bits[i] |= other.Bits[i];
}

void TKeyLocation::AndWith(const TKeyLocation& other) {
  // Words past other's word count are cleared, whereas OrWith leaves them unchanged.
  for (size_t i = 0; i < Bits.size(); ++i) Bits[i] &= i < other.Bits.size() ? other.Bits[i] : 0u;
}

uint32_t TKeyLocation::FirstBlock() const {
  const size_t last = Bits.size() - 1;
  for (size_t i = 0; i < last; ++i) {
    if (Bits[i] != 0) return static_cast<uint32_t>(32 * i);
  }
  return static_cast<uint32_t>(32 * last);
}

std::string VerseRangesToText(const TVerseRangeList& ranges) {
  std::string s;
  for (const auto& r : ranges) {
    // A backwards range names no verse and has no length to write.
    if (r.StartVerse <= 0 || r.EndVerse > kVerseCountStandard || r.EndVerse < r.StartVerse) continue;
    s += IntToBase205(static_cast<uint32_t>(r.StartVerse));
    if (r.StartVerse != r.EndVerse) {
      s += '+';
      // The length is End - Start, so the range 5..7 writes the numbers 5 and 2.
      s += IntToBase205(static_cast<uint32_t>(r.EndVerse - r.StartVerse));
    }
    s += ',';
  }
  // Drops the final comma; an empty or fully skipped list gives "".
  if (!s.empty()) s.pop_back();
  return s;
}

TVerseRangeList TextToVerseRanges(std::string_view text) {
  TVerseRangeList out;
  size_t pos = 0;
  // Using "<=" lets the item after the last comma be read; pos = comma + 1 then passes the end and
  // stops the loop.
  while (pos <= text.size()) {
    size_t comma = text.find(',', pos);
    if (comma == std::string_view::npos) comma = text.size();
    std::string_view item = text.substr(pos, comma - pos);
    if (!item.empty()) {
      size_t plus = item.find('+');
      TVerseRange r;
      // When there is no "+", substr(0, npos) takes the whole item.
      r.StartVerse = static_cast<int32_t>(Base205ToInt(item.substr(0, plus)));
      r.EndVerse = r.StartVerse;
      if (plus != std::string_view::npos) {
        // Unsigned sum: damaged text gives some number, never an overflow.
        r.EndVerse = static_cast<int32_t>(static_cast<uint32_t>(r.StartVerse) +
                                          Base205ToInt(item.substr(plus + 1)));
      }
      out.push_back(r);
    }
    pos = comma + 1;
  }
  return out;
}

}  // namespace qm
