// The Scripture reference parser: typed text ("1 john 3:16-18; 4:2",
// "gen 1:1,3") to a list of verse-index ranges, with book names recognised
// through one Bible module's book titles (normally the reference Bible).
//
// Never throws, never reports: it keeps the ranges recognised before the
// first thing it cannot read and returns how many characters of the
// prepared text it consumed (the stop position; -1 when the scan ended on a
// word that follows a reference too closely to be read as a book name).
// Link scanners use that to find where a reference ends in running text.
//
// The stop position counts from the first character that is not a blank or
// control character. When it fails on a word (unknown book, one letter) it
// is the 0-based start of that word. When the whole text was read it is the
// text's length after a bare book name and may be one more (the blank the
// scanner appends) after a chapter or verse: callers must clamp it before
// using it as an offset.
//
// Book names: a token matches the first book, in book order, whose long
// title equals it (also with the title's first space removed, so "1john"
// finds "1 John") or whose short title, first space removed, starts with it;
// case is ignored. A few fixed aliases ("jn", "mk", "dt", ...) are tried
// first, and one trailing dot is ignored. Only where the titles find no book
// are other names tried (book_abbreviations.h): an ordinal word before a
// name ("II Cor", "First Peter"), a name of several words ("Song of Songs")
// and everyday abbreviations ("Mt", "Phlm", "1Kgs"). Words after a found
// name that complete the same book's whole name belong to it ("Song of
// Solomon 2:1").
//
// Beyond the basic grammar: a chapter may follow the name without a blank
// ("john3:16"); in a book of one chapter a bare number other than 1 is a
// verse ("jude 3" is Jude 1:3; "jude 1" stays the whole chapter); an en or
// em dash (0x96, 0x97) is a range mark like "-".
#pragma once

#include <string>
#include <string_view>

#include "core/refs/verse_sets.h"

namespace qm {

class TQMBibleModule;

// The public entry: prepares the text (a leading digit and space join the
// next word), runs ParseVerseRefsRaw, then drops the placeholder slots no
// reference filled, clamps every range to 1..VerseCount and merges adjacent
// single verses pairwise (5, 6, 7 become 5-6 and 7). Ranges keep the order of
// the text; they may overlap, and a range typed backwards ("3:5-2") stays
// backwards.
void ParseVerseRefs(std::string_view text, const TQMBibleModule& module, int& stop_pos,
                    TVerseRangeList& ranges);

// How many characters of text come before the one from which ParseVerseRefs
// counts its stop position: the blanks and control characters it skips, or
// 1 when a leading digit and blank are joined (the blank moves in front).
// Origin plus stop position (clamped to the text's length) is the offset in
// text where the reading ended.
size_t ParseVerseRefsOrigin(std::string_view text);

// The scanner without preparation or clean-up: the list may hold
// placeholder slots (StartVerse -1) and indexes outside 1..VerseCount.
void ParseVerseRefsRaw(std::string_view text, const TQMBibleModule& module, int& stop_pos,
                       TVerseRangeList& ranges);

}  // namespace qm
