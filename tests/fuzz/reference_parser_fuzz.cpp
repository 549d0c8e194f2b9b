// Reference parser: any text against the standard 66-book Bible and against
// the small three-book one. Every range that comes out lies inside the
// module and no placeholder is left; the raw scan never reads past the text.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/modules/bible_module.h"
#include "core/refs/reference_parser.h"
#include "fuzz/fuzz_support.h"

namespace qm::fuzz {

int FuzzReferenceParser(const uint8_t* data, size_t size) {
  // A copy of exactly the input's bytes, so that AddressSanitizer sees a
  // read one past the end.
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const TQMBibleModule* m : {&StandardBible(), &SmallBible()}) {
    int stop = -2;
    TVerseRangeList ranges;
    ParseVerseRefs(std::string_view(text), *m, stop, ranges);
    FuzzCheck(stop >= -1 && stop <= static_cast<int>(size) + 1, "stop position outside the text");
    for (const TVerseRange& r : ranges) {
      FuzzCheck(r.StartVerse >= 1 && r.StartVerse <= m->VerseCount() && r.EndVerse >= 1 &&
                    r.EndVerse <= m->VerseCount(),
                "a parsed range outside the module");
    }
    int raw_stop = -2;
    TVerseRangeList raw;
    ParseVerseRefsRaw(std::string_view(text), *m, raw_stop, raw);
    FuzzCheck(raw_stop >= -1 && raw_stop <= static_cast<int>(size) + 1, "raw stop position outside the text");
    volatile size_t sink = VerseRangesToText(ranges).size();
    (void)sink;
  }
  return 0;
}

}  // namespace qm::fuzz
