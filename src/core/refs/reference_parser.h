// The Scripture reference parser: typed text ("1 john 3:16-18; 4:2",
// "gen 1:1,3") to a list of verse-index ranges, with book names recognised
// through one Bible module's book titles (normally the reference Bible).
//
// Never throws, never reports: it keeps the ranges recognised before the
// first thing it cannot read and returns how many characters of the
// prepared text it consumed (the stop position; -1 when the scan ended
// without setting it). Link scanners use that to find where a reference
// ends in running text.
#pragma once

#include <string>
#include <string_view>

#include "core/refs/verse_sets.h"

namespace qm {

class TQMBibleModule;

// The public entry: prepares the text (a leading digit and space join the
// next word), runs ParseVerseRefsRaw, then drops a trailing placeholder,
// clamps every range to 1..VerseCount and merges adjacent single verses.
void ParseVerseRefs(std::string_view text, const TQMBibleModule& module, int& stop_pos,
                    TVerseRangeList& ranges);

// The scanner without preparation or clean-up.
void ParseVerseRefsRaw(std::string_view text, const TQMBibleModule& module, int& stop_pos,
                       TVerseRangeList& ranges);

}  // namespace qm
