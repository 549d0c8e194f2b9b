// Settings: LoadSettings over a store holding fuzzed values under the real
// value names (and some unknown ones), in any kind and size. The loaded
// settings must save, and what they save must load back unchanged.
//
// Input: records of a selector byte (an index into the value names as the
// store lists them; larger values name unknown values), a kind byte
// (integer, string, binary), a length byte (255: the rest of the input) and
// that many bytes (an integer takes the first four, little-endian).
#include <cstdint>
#include <string>
#include <vector>

#include "core/shell/settings.h"
#include "core/shell/settings_store.h"
#include "core/util/coding.h"
#include "fuzz/fuzz_support.h"

namespace qm::fuzz {

namespace {

const std::vector<std::string>& ValueNames() {
  static const std::vector<std::string> names = [] {
    TMemorySettingsStore store;
    SaveSettings(TSettings(), store, nullptr);
    std::vector<std::string> out;
    for (const auto& [name, value] : *store.GetKey(kSettingsKey)) out.push_back(name);
    return out;
  }();
  return names;
}

void DropTrailingEmptyItems(std::vector<std::string>* list) {
  while (!list->empty() && list->back().empty()) list->pop_back();
}

void DropTrailingEmptyItems(TSettings* s) {
  DropTrailingEmptyItems(&s->SearchKeyHistory);
  DropTrailingEmptyItems(&s->ActiveResources);
}

}  // namespace

int FuzzSettings(const uint8_t* data, size_t size) {
  const std::vector<std::string>& names = ValueNames();
  TMemorySettingsStore store;
  store.OpenKeyForWrite(kSettingsKey);  // the key exists even with no values
  store.CloseKey();
  size_t p = 0;
  while (p + 3 <= size) {
    const size_t selector = data[p];
    const int kind = data[p + 1] % 3;
    size_t len = data[p + 2];
    p += 3;
    if (len == 255 || len > size - p) len = size - p;
    const std::string bytes(reinterpret_cast<const char*>(data + p), len);
    p += len;
    TMemorySettingsStore::Value v;
    v.kind = static_cast<TStoreKind>(kind);
    if (v.kind == TStoreKind::kInteger) {
      std::string four = bytes;
      four.resize(4, '\0');
      v.integer = DecodeFixed32(four.data());
    } else {
      v.bytes = bytes;
    }
    const std::string name = selector < names.size() ? names[selector] : "Unknown " + std::to_string(selector);
    store.SetValue(kSettingsKey, name, v);
  }

  TSettings loaded;
  LoadSettings(loaded, store);
  // A save and a load give the settings back, except that a string list
  // loses one trailing empty item each time (comma text writes an empty
  // item as nothing, and nothing after the last comma reads as no item).
  TMemorySettingsStore once;
  FuzzCheck(SaveSettings(loaded, once, nullptr), "SaveSettings failed on a writable store");
  TSettings first;
  LoadSettings(first, once);
  TMemorySettingsStore twice;
  SaveSettings(first, twice, nullptr);
  TSettings second;
  LoadSettings(second, twice);
  DropTrailingEmptyItems(&first);
  DropTrailingEmptyItems(&second);
  FuzzCheck(first == second, "settings change on a save and load");
  FuzzCheck(first.LeftPanelPct > 0 && first.LeftPanelPct < 1 && first.LeftTopPct > 0 && first.LeftTopPct < 1 &&
                first.RightBottomPct > 0 && first.RightBottomPct < 1,
            "a pane share outside (0, 1) was loaded");
  for (const TBookmarkSlot& b : first.Bookmarks) {
    FuzzCheck(b.Abbreviation.size() <= TBookmarkSlot::kMaxAbbrev && b.Caption.size() <= TBookmarkSlot::kMaxCaption,
              "a bookmark text longer than its field");
  }
  return 0;
}

}  // namespace qm::fuzz
