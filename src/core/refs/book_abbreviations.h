// Everyday names of the 66 books that a Bible module's own titles may not
// cover: the abbreviations readers type ("Matt", "Mk", "1Kgs", "Phlm"),
// other names in common use ("Song of Songs", "Canticles", "Qoh") and the
// ordinal words before a numbered book ("II", "First", "3rd").
//
// The reference parser consults this table only where a module's titles
// find no book, so the titles always keep their meaning. Book numbers are
// those of the standard 66-book order (1 Genesis .. 66 Revelation).
#pragma once

#include <string_view>

namespace qm {

// The standard book number of a name, or 0. REQUIRES: the name in lowercase
// ASCII without dots or blanks; a numbered book's number as its first
// character ("1kgs", "songofsongs", "phlm").
int FindBookAbbreviation(std::string_view name);

// 1, 2 or 3 for a word that numbers a book when it stands before the name:
// "i".."iii", "first".."third", "1st".."3rd" (lowercase); else 0. A bare
// digit is no such word: the parser joins "1 john" by its own rule.
int BookOrdinal(std::string_view word);

}  // namespace qm
