// Link targets of the generated HTML and the verse-link lists they carry.
//
// A target is split at its first ":" into scheme and data ("h:430" ->
// "h", "430"); a target without ":" has no scheme and is ignored by the
// link handlers. Numbers in link data are decimal or "$" + hexadecimal
// (ParseLinkInt in text_ops.h).
//
// A verse-link list (stored between the codes 0x05 and 0x08 of book and
// commentary text, and the data of "vrl:" links) is a ","-separated list of
// items; an item is S (one verse) or S "+" D (verses S..S+D), S and D
// base-205 numbers, of which at most the first 4 digits of D are read. The
// views are into the caller's string; nothing here owns text.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/refs/verse_sets.h"

namespace qm {

struct TLinkTarget {
  std::string_view Scheme;
  std::string_view Data;
};

// False (out untouched) when target has no ":".
bool SplitLinkTarget(std::string_view target, TLinkTarget* out);

// "a,b" with two numbers (ParseLinkInt); false when malformed.
bool ParseLinkIntPair(std::string_view data, int32_t* a, int32_t* b);

struct TVerseLinkItem {
  int64_t Start = 0;  // S, as decoded (not range-checked)
  int64_t End = 0;    // S + D, or S without "+"
  std::string_view Code;    // the item as stored
  std::string_view Before;  // the part before "+" (the whole item without one)
};

TVerseLinkItem DecodeVerseLinkItem(std::string_view item);

// The items of a list, empty items included (they decode to S = 0).
std::vector<std::string_view> SplitVerseLinkList(std::string_view list);

// S of a "vr:" item (the verse a click shows), or 0 when it is not a verse
// index 1..verse_count.
int VerseLinkItemStart(std::string_view item, int verse_count);

// The verses of a "vrl:" list, every item expanded to S..E in list order,
// duplicates kept. An item whose E passes verse_count counts as S alone;
// an item whose S is not in 1..verse_count is left out.
TVerseList ExpandVerseLinkList(std::string_view list, int verse_count);

}  // namespace qm
