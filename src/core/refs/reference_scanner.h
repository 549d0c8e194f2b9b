// Finds a scripture reference at the start of running text, for the places
// that turn a reference a user wrote after a "#" into a verse-link list (the
// editor's "#John 3:16|" and the note set import's "#John 3:16"). Both read
// the same reference from the same text and end it in the same place.
//
// The reference parser reads as far as it can, so it may take the words
// after a reference for more references ("John 3:16 is love" reads "is" as
// Isaiah) and a final "." for a verse separator ("3:16." as 3:1). The span
// here is cut back to what a reader means:
// - separators and punctuation after it that add nothing are cut off;
// - a word without digits after a blank is prose and ends the reference,
//   even when it names a book ("#John 3:16 is the gospel"); a book name
//   after "," or ";" continues the list ("#John 3:16; Jude"), and the words
//   of a book's name stay ("#Song of Solomon");
// - trailing blanks and one final ",", "." or ";" stay text, and the ranges
//   are read again without that character.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/refs/verse_sets.h"

namespace qm {

class TQMBibleModule;

// The length of the reference that starts text, with its ranges in
// *ranges; 0 (and *ranges unspecified) when no reference starts there,
// that is when the parser reads no range or stops before its second
// character. The caller bounds text (at the next "#", "|" or line end).
// REQUIRES: ranges != nullptr; bible outlives the call.
size_t ScanReference(std::string_view text, const TQMBibleModule& bible, TVerseRangeList* ranges);

}  // namespace qm
