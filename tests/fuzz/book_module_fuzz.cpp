// Book module reader: open, titles, every entry, every verse-links record,
// Find over the entries; then, on a copy in a user folder, one edit (which
// copies every stored body and rebuilds the verse-links index from the
// entry texts) and the reopened result.
#include <cstdint>
#include <string>

#include "core/modules/book_module.h"
#include "core/modules/book_writer.h"
#include "core/search/text_search.h"
#include "core/util/zlib_codec.h"
#include "fuzz/fuzz_support.h"

namespace qm::fuzz {

namespace {

void ReadBook(const TQMDictionaryModule& m) {
  volatile size_t sink = 0;
  sink = sink + m.GetTitle().size() + m.GetAbbreviation().size() + m.GetIdentifier().size();
  FuzzCheck(m.Titles().size() == static_cast<size_t>(m.EntryCount()), "title count differs from EntryCount");
  for (int i = -1; i <= m.EntryCount(); ++i) {
    if (i >= 0 && i < m.EntryCount()) {
      const int found = m.IndexOfTitle(m.Titles()[static_cast<size_t>(i)]);
      FuzzCheck(found >= 0 && found <= i, "IndexOfTitle misses a listed title");
    }
    try {
      const std::string text = m.GetEntryText(i);
      for (uint16_t v : VerseLinkTargets(text)) FuzzCheck(v >= 1 && v <= 31102, "verse link outside the Bible");
      sink = sink + text.size() + m.StoredBody(i).size();
    } catch (const EDamagedRecord&) {
    } catch (const ZlibError&) {
    }
  }
  for (int p = -1; p <= TQMDictionaryModule::kLinkSlots; ++p) {
    const TEntryIndex links = m.GetVerseLinks(p);
    FuzzCheck(links.empty() || m.HasVerseLinks(p), "links for a verse without links");
    for (uint16_t e : links) sink = sink + e;
  }
  CheckFindAgreesWithTexts(TSearchableResource(m));
}

}  // namespace

int FuzzBookModule(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = WriteScratchFile("input.qmk", bytes);
  int entries = 0;
  try {
    TQMDictionaryModule m(path);
    ReadBook(m);
    entries = m.EntryCount();
  } catch (const ECreateError&) {
    return 0;
  }

  // The editing path reads every stored body of a possibly damaged book.
  // Small files only: each edit writes the whole file and its index.
  if (entries < 1 || entries > 64 || size > 65536) return 0;
  const std::string user_path = WriteScratchFile("user-input.qmk", bytes);
  try {
    TQMDictionaryModule m(user_path);
    if (m.IsReadOnly()) return 0;
    const std::string before = m.GetTitle();
    FuzzCheck(m.SaveEntry(0, "<p>Edited, see \x05" "1,2+3\x08."), "SaveEntry refused a writable book");
    FuzzCheck(m.GetTitle() == before && m.EntryCount() == entries, "SaveEntry changed the book's shape");
    const TEntryIndex first = m.GetVerseLinks(0);
    FuzzCheck(!first.empty() && first[0] == 0, "rebuilt index misses the new link");
    TQMDictionaryModule reopened(user_path);
    ReadBook(reopened);
    // The saved object holds what the file holds (its image is made from
    // the old one, not read again).
    FuzzCheck(m.Titles() == reopened.Titles(), "the saved object's titles differ from the file it wrote");
    for (int i = 0; i < entries; ++i) {
      FuzzCheck(m.StoredBody(i) == reopened.StoredBody(i), "the saved object differs from the file it wrote");
    }
  } catch (const EDamagedRecord&) {
    // A body outside the file cannot be copied: the edit is refused.
  }
  return 0;
}

}  // namespace qm::fuzz
