// Commentary module reader: open, every comment, the commented-verse list
// and Find over the comments; then, on a copy in a user folder, one save
// (which copies every stored comment) and the reopened result.
#include <cstdint>
#include <string>

#include "core/modules/bible_module.h"
#include "core/modules/commentary_module.h"
#include "core/search/text_search.h"
#include "core/util/zlib_codec.h"
#include "fuzz/fuzz_support.h"

namespace qm::fuzz {

namespace {

void ReadCommentary(const TQMCommentaryModule& m) {
  volatile size_t sink = 0;
  sink = sink + m.GetTitle().size() + m.GetAbbreviation().size() + m.GetIdentifier().size();
  for (int p = -1; p <= m.VerseCount(); ++p) {
    try {
      sink = sink + m.GetComment(p).size() + m.StoredComment(p).size() + (m.HasComment(p) ? 1 : 0);
    } catch (const EDamagedRecord&) {
    } catch (const ZlibError&) {
    }
  }
  for (const std::string& ref : m.CommentedVerses()) {
    FuzzCheck(m.IndexOfCommentedVerse(ref) >= 0, "IndexOfCommentedVerse misses a listed verse");
  }
  CheckFindAgreesWithTexts(TSearchableResource(m));
}

}  // namespace

int FuzzCommentaryModule(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = WriteScratchFile("input.qmc", bytes);
  int slots = 0;
  try {
    TQMCommentaryModule m(path);
    ReadCommentary(m);
    slots = m.VerseCount();
  } catch (const ECreateError&) {
    return 0;
  }

  // Small files only: each save writes the whole file.
  if (slots < 1 || size > 65536) return 0;
  const std::string user_path = WriteScratchFile("user-input.qmc", bytes);
  try {
    TQMCommentaryModule m(user_path);
    if (m.IsReadOnly()) return 0;
    const int position = slots > 2 ? 2 : 0;
    FuzzCheck(m.SaveComment(position, "A saved comment.", SmallBible()), "SaveComment refused a writable module");
    FuzzCheck(m.VerseCount() == slots, "SaveComment changed the verse count");
    FuzzCheck(m.GetComment(position) == "A saved comment.", "saved comment reads back differently");
    TQMCommentaryModule reopened(user_path);
    ReadCommentary(reopened);
    // The saved object holds what the file holds (its image is made from
    // the old one, not read again).
    auto stored = [](const TQMCommentaryModule& c, int p) -> std::string {
      try {
        return c.HasComment(p) ? "+" + std::string(c.StoredComment(p)) : "-";
      } catch (const EDamagedRecord&) {
        return "damaged";
      }
    };
    for (int p = 0; p < slots; ++p) {
      FuzzCheck(stored(m, p) == stored(reopened, p), "the saved object differs from the file it wrote");
    }
  } catch (const EDamagedRecord&) {
    // A comment running past the end cannot be copied: the save is refused.
  }
  return 0;
}

}  // namespace qm::fuzz
