// The Strong's data file "stgdat.qm4" and the two lexicon books from the
// SWORD Strong's dictionaries (TEI entries keyed by 5-digit numbers).
//
// Per number: the word in script (Windows-1255 Hebrew or Symbol-layout
// Greek, see core/util/script_fonts.h), the transliteration and the
// pronunciation as second form go into "stgdat.qm4". The lexicon article
// of number n is entry n - 1 of the book ("StrHeb" / "StrGrk"), titled
// "H430 elohiym" (the transliteration without accents and marks); its text
// is the word in script, then the definition with Strong's cross
// references as links. The transliteration and pronunciation are not
// repeated in the article: the Strong's popup shows them above it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "convert/ansi_text.h"
#include "convert/sword_library.h"

namespace qm::convert {

// The head of one dictionary entry and what follows it.
struct StrongsHead {
  std::string word;      // first <orth> without type (UTF-8)
  std::string translit;  // first <orth type="trans"> (UTF-8, inner markup removed)
  std::string pron;      // first <pron> (UTF-8)
  std::string rest;      // the raw entry without those elements (and <orth type="writing">)
};
StrongsHead SplitStrongsEntry(std::string_view raw);

// "H430 elohiym": letter, number, the transliteration (Windows-1252) in
// lowercase ASCII letters only.
std::string LexiconTitle(char letter, int number, std::string_view translit);

// The script form of a word for "stgdat.qm4" (no font-run codes).
std::string ScriptWord(std::string_view utf8, bool greek, AnsiEncoder* encoder);

struct StrongsSummary {
  int hebrew = 0, greek = 0;         // numbers with data
  int duplicates = 0;                // keys met more than once (first kept)
  int out_of_range = 0;              // keys outside 1..8674 / 1..5624
  int not_used = 0;                  // "Not Used" placeholders
  int cross_links = 0, verse_lists = 0, unresolved_refs = 0;
};

// Reads both dictionaries; writes stgdat_path and the lexicon books when
// the paths are not empty. Throws when a dictionary is missing or a file
// cannot be written.
StrongsSummary ConvertStrongs(const SwordLibrary& sword, AnsiEncoder* encoder, const std::string& stgdat_path,
                              const std::string& hebrew_book_path, const std::string& greek_book_path);

}  // namespace qm::convert
