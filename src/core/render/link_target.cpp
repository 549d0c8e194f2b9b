/*
 * Splits link targets and parses the numbers and verse-link lists they carry, returning views into
 * the caller's text. SplitVerseLinkList cuts a list into items, DecodeVerseLinkItem turns one item
 * into a start and an end, and VerseLinkItemStart and ExpandVerseLinkList check those against the
 * verse count.
 */
#include "core/render/link_target.h"

#include "core/render/text_ops.h"
#include "core/util/base205.h"

namespace qm {

bool SplitLinkTarget(std::string_view target, TLinkTarget* out) {
  // Only the first colon splits, so "a:b:c" gives scheme "a" and data "b:c".
  const size_t colon = target.find(':');
  if (colon == std::string_view::npos) return false;
  out->Scheme = target.substr(0, colon);
  out->Data = target.substr(colon + 1);
  return true;
}

bool ParseLinkIntPair(std::string_view data, int32_t* a, int32_t* b) {
  const size_t comma = data.find(',');
  if (comma == std::string_view::npos) return false;
  return ParseLinkInt(data.substr(0, comma), a) && ParseLinkInt(data.substr(comma + 1), b);
}

TVerseLinkItem DecodeVerseLinkItem(std::string_view item) {
  TVerseLinkItem r;
  r.Code = item;
  const size_t plus = item.find('+');
  r.Before = item.substr(0, plus);
  r.Start = Base205ToInt(r.Before);
  r.End = r.Start;
  if (plus != std::string_view::npos) r.End = r.Start + Base205ToInt(item.substr(plus + 1, 4));
  return r;
}

std::vector<std::string_view> SplitVerseLinkList(std::string_view list) {
  std::vector<std::string_view> items;
  size_t start = 0;
  while (true) {
    const size_t comma = list.find(',', start);
    // A trailing or doubled comma yields an empty item, so "x," gives two items, the second empty.
    items.push_back(list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return items;
}

int VerseLinkItemStart(std::string_view item, int verse_count) {
  const TVerseLinkItem it = DecodeVerseLinkItem(item);
  return it.Start >= 1 && it.Start <= verse_count ? static_cast<int>(it.Start) : 0;
}

TVerseList ExpandVerseLinkList(std::string_view list, int verse_count) {
  TVerseList verses;
  for (std::string_view item : SplitVerseLinkList(list)) {
    TVerseLinkItem it = DecodeVerseLinkItem(item);
    if (it.Start < 1 || it.Start > verse_count) continue;
    // With verse_count 100, an item with Start 98 and End 103 is cut back to verse 98 alone, not
    // to 98..100.
    if (it.End > verse_count || it.End < it.Start) it.End = it.Start;
    for (int64_t v = it.Start; v <= it.End; ++v) verses.push_back(static_cast<uint16_t>(v));
  }
  return verses;
}

}  // namespace qm
