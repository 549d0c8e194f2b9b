// The QuickJump box's text to a verse.
//
// A text with a letter is a reference, read by ParseVerseRefs with the book
// titles of the Bible shown; the start of its first range is the verse.
// Without letters it is shorthand for a place in the current book: "4:2"
// (or "4.2") is chapter 4, verse 2 (verse 1 when the verse part is not a
// number), and "5" is verse 5 of the current chapter (a sign is dropped).
// Chapter and verse are looked up in the reference Bible, so a place
// outside the book gives no verse.
#pragma once

#include <string_view>

#include "core/modules/bible_module.h"

namespace qm {

struct TQuickJump {
  bool recognized = true;  // false: show kUnrecognizedReferenceMessage
  int verse = 0;           // the verse index to show; 0: nothing to show
};

// text as typed (blanks at both ends are dropped; an empty text is
// recognized and names no verse). current_verse is the verse shown now
// (below 1 counts as 1).
TQuickJump ParseQuickJump(std::string_view text, int current_verse, const TQMBibleModule& bible,
                          const TQMBibleModule& reference);

}  // namespace qm
