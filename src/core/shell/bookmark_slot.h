// TBookmarkSlot: one of the ten bookmarks and its stored form, a packed
// little-endian block of exactly 95 bytes:
//
//   0   4  BookmarkKind, signed: -1 unused, 0 Bible passage,
//          1 commentary comment, 2 book entry
//   4   1  length of the module abbreviation, 0..15
//   5  15  module abbreviation (unused tail not significant)
//  20   4  position, signed: verse index (kind 0), verse position = verse
//          index - 1 (kind 1), -1 (kind 2 and unused)
//  24   1  length of the caption, 0..70
//  25  70  caption: a passage such as "John 3:16" (kinds 0, 1), the entry
//          title (kind 2)
//
// Encoding writes zero bytes wherever the slot holds no text and cuts longer
// texts to 15 and 70 characters. Decoding trusts a length byte only as far
// as its field reaches.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

enum TBookmarkKind : int32_t {
  kBookmarkUnused = -1,
  kBookmarkPassage = 0,
  kBookmarkComment = 1,
  kBookmarkBookEntry = 2,
};

struct TBookmarkSlot {
  static constexpr size_t kStoredSize = 95;
  static constexpr size_t kMaxAbbrev = 15;
  static constexpr size_t kMaxCaption = 70;

  int32_t BookmarkKind = kBookmarkUnused;
  std::string Abbreviation;
  int32_t Position = -1;
  std::string Caption;

  bool InUse() const { return BookmarkKind != kBookmarkUnused; }
  bool operator==(const TBookmarkSlot&) const = default;
};

// The 95-byte stored form.
std::string EncodeBookmarkSlot(const TBookmarkSlot& slot);

// Reads a stored block. nullopt when it is not exactly 95 bytes or its kind
// is not one of -1, 0, 1, 2 (the caller keeps its slot then).
std::optional<TBookmarkSlot> DecodeBookmarkSlot(std::string_view bytes);

}  // namespace qm
