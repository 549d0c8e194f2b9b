// Bible search: any query, mode, options and verse range over the small
// fixed Bible (Strong's numbers, footnotes, supplied words).
//
// Input: a flags byte (mode in bits 0..2, so 4..7 are unknown modes; bit 3
// case sensitive; bit 4 include footnotes), range start and end as signed
// 16-bit little-endian values, then the query.
#include <cstdint>
#include <string>

#include "core/modules/bible_module.h"
#include "core/search/bible_search.h"
#include "core/util/coding.h"
#include "fuzz/fuzz_support.h"

namespace qm::fuzz {

int FuzzBibleSearch(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const TQMBibleModule& m = SmallBible();
  const int mode = data[0] & 7;
  const bool case_sensitive = (data[0] & 8) != 0;
  const bool include_footnotes = (data[0] & 16) != 0;
  const int start = static_cast<int16_t>(DecodeFixed16(reinterpret_cast<const char*>(data + 1)));
  const int end = static_cast<int16_t>(DecodeFixed16(reinterpret_cast<const char*>(data + 3)));
  const std::string query(reinterpret_cast<const char*>(data + 5), size - 5);

  TVerseList verses;
  TKeyArray keys;
  SearchBible(m, query, mode, &verses, &keys, case_sensitive, include_footnotes, start, end);
  int previous = 0;
  for (uint16_t v : verses) {
    FuzzCheck(v > previous, "search results not ascending");
    FuzzCheck(v >= 1 && v <= m.VerseCount() && v >= start && v <= end, "search result outside the range");
    previous = v;
  }
  if (mode > 3) FuzzCheck(verses.empty(), "an unknown mode found verses");
  return 0;
}

}  // namespace qm::fuzz
