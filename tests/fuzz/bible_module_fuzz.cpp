// Bible module reader: open, every title, every verse in every decoding,
// the versification round trip, every occurrence list, and a search that
// decodes verses (case-sensitive, footnotes excluded).
#include <cstdint>
#include <string>

#include "core/modules/bible_module.h"
#include "core/search/bible_search.h"
#include "core/util/zlib_codec.h"
#include "fuzz/fuzz_support.h"

namespace qm::fuzz {

namespace {

// Touches both ends of an occurrence list: the list is one run of the
// mapping, so a list reaching past the file faults on its last position.
uint32_t Sum(U16ArrayView list) {
  if (list.empty()) return 0;
  return static_cast<uint32_t>(list[0]) + list[list.size() - 1];
}

void ReadModule(const TQMBibleModule& m) {
  volatile size_t sink = 0;
  sink = sink + m.GetBibleTitle().size() + m.GetBibleAbbrev().size() + m.GetFontName().size();
  for (int b = 0; b <= m.BookCount() + 1; ++b) {
    sink = sink + m.GetShortBookTitle(b).size() + m.GetLongBookTitle(b).size();
    const int chapters = m.GetChapterCount(b);
    FuzzCheck(chapters >= 0 && chapters <= 255, "chapter count outside 0..255");
    sink = sink + static_cast<size_t>(m.GetVerseCount(b, 0) + m.GetVerseCount(b, 1) + m.GetVerseCount(b, 255));
  }
  for (int i = 0; i <= m.VerseCount() + 1; ++i) {
    int b = 0, c = 0, v = 0;
    m.GetVerseRef(i, b, c, v);
    if (i >= 1 && i <= m.VerseCount()) {
      // The verse table was checked to be in ascending order, so every
      // verse is found again by its own reference.
      FuzzCheck(m.GetVerseIndex(b, c, v) == i, "GetVerseIndex(GetVerseRef(i)) != i");
    }
    const int index = m.GetVerseIndex(b, c, v);
    FuzzCheck(index >= 1 && index <= m.VerseCount(), "GetVerseIndex outside 1..VerseCount");
    for (int mode = 0; mode < 3; ++mode) {
      try {
        sink = sink + m.GetVerseText(i, mode == 1, mode == 2).size();
      } catch (const EDamagedRecord&) {
      } catch (const ZlibError&) {
      }
    }
  }
  for (int k = -1; k <= m.WordCount(); ++k) sink = sink + Sum(m.WordOccurrences(k));
  for (int n = 0; n <= 8675; ++n) sink = sink + Sum(m.HebrewOccurrences(n));
  for (int n = 0; n <= 5625; ++n) sink = sink + Sum(m.GreekOccurrences(n));

  // Searching uses the occurrence lists as verse positions: a position past
  // the module's verses must be ignored, never set outside the bit set.
  for (int mode = 0; mode < 4; ++mode) {
    TVerseList verses;
    TKeyArray keys;
    const std::string query = m.Words().empty() ? std::string("a *e* h1") : std::string(m.Words().front()) + " *e* h1 g1";
    try {
      SearchBible(m, query, mode, &verses, &keys, mode == 1, mode != 2, 1, m.VerseCount());
    } catch (const EDamagedRecord&) {
    } catch (const ZlibError&) {
    }
    for (uint16_t v : verses) FuzzCheck(v >= 1 && v <= m.VerseCount(), "search result outside the module");
  }
}

}  // namespace

int FuzzBibleModule(const uint8_t* data, size_t size) {
  const std::string path = WriteScratchFile("input.qmb", {reinterpret_cast<const char*>(data), size});
  try {
    TQMBibleModule m(path);
    ReadModule(m);
  } catch (const ECreateError&) {
  }
  return 0;
}

}  // namespace qm::fuzz
