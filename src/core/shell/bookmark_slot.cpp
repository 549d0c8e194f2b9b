/*
 * Converts a bookmark slot to and from its fixed-size stored block, writing fields in layout
 * order; each string takes its length byte plus its full width.
 */
#include "core/shell/bookmark_slot.h"

#include "core/util/coding.h"

namespace qm {

std::string EncodeBookmarkSlot(const TBookmarkSlot& slot) {
  std::string out;
  out.reserve(TBookmarkSlot::kStoredSize);
  PutFixed32(&out, static_cast<uint32_t>(slot.BookmarkKind));
  PutShortString(&out, slot.Abbreviation, TBookmarkSlot::kMaxAbbrev + 1);
  PutFixed32(&out, static_cast<uint32_t>(slot.Position));
  PutShortString(&out, slot.Caption, TBookmarkSlot::kMaxCaption + 1);
  return out;
}

std::optional<TBookmarkSlot> DecodeBookmarkSlot(std::string_view bytes) {
  if (bytes.size() != TBookmarkSlot::kStoredSize) return std::nullopt;
  const char* p = bytes.data();
  TBookmarkSlot slot;
  slot.BookmarkKind = static_cast<int32_t>(DecodeFixed32(p));
  // A kind outside -1..2 rejects the whole block, so the caller keeps its current slot.
  if (slot.BookmarkKind < kBookmarkUnused || slot.BookmarkKind > kBookmarkBookEntry) return std::nullopt;
  slot.Abbreviation = DecodeShortString(p + 4, TBookmarkSlot::kMaxAbbrev + 1);
  // Offsets 20 and 24 follow the 4-byte kind and the 16-byte abbreviation field.
  slot.Position = static_cast<int32_t>(DecodeFixed32(p + 20));
  slot.Caption = DecodeShortString(p + 24, TBookmarkSlot::kMaxCaption + 1);
  return slot;
}

}  // namespace qm
