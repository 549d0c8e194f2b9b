// UTF-8 source text to the Windows-1252 text of the module formats.
//
// Every character that Windows-1252 has is stored as it is. For the others:
//   - Greek and Hebrew: in font-run mode (book and commentary text) a run of
//     Greek becomes 0x02 + Symbol-layout bytes + 0x08 and a run of Hebrew
//     0x01 + Windows-1255 bytes + 0x08 (encodings in core/util/script_fonts.h);
//     in plain mode (Bible text, titles) they are transliterated to Latin
//     letters (GreekToLatin, HebrewToLatin);
//   - C1 control characters U+0080..U+009F: some sources hold DOS code
//     page 437 bytes decoded as Latin-1 ("Thom\x82" for "Thomé"); they are
//     read as code page 437;
//   - special spaces become a blank; zero-width and byte-order marks and
//     combining marks are dropped;
//   - Latin vowels with a macron (long vowels of transliterations: "ē",
//     "ḗ") take the circumflex ("ê"), so that they stay apart from the
//     short vowels;
//   - anything else is transliterated through the C library's Windows-1252
//     transliteration (letters lose their accents: "ĕ" -> "e", "ă" -> "a";
//     "‛" -> "'"), and dropped when that yields nothing usable.
// Never writes "?" for a character it cannot store. Each substitution and
// drop is counted per code point for the conversion report.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace qm::convert {

// Decodes one UTF-8 sequence at s[*pos], advancing *pos. Invalid bytes
// decode as U+FFFD (one byte consumed).
char32_t NextCodePoint(std::string_view s, size_t* pos);

// Latin transliteration of one Greek or Hebrew code point ("" for marks).
std::string GreekToLatin(char32_t cp);
std::string HebrewToLatin(char32_t cp);

enum class ScriptMode {
  kPlain,     // transliterate Greek and Hebrew
  kFontRuns,  // Greek and Hebrew as font runs (0x01 / 0x02 ... 0x08)
  kLatinOnly, // Greek and Hebrew dropped (headings that also spell them out)
  kHebrewRuns,// Hebrew as font runs (0x01 ... 0x08), Greek dropped: Bible
              // headings, where 0x02 is a Strong's code
};

class AnsiEncoder {
 public:
  AnsiEncoder();
  ~AnsiEncoder();
  AnsiEncoder(const AnsiEncoder&) = delete;
  AnsiEncoder& operator=(const AnsiEncoder&) = delete;

  // Converts UTF-8 text. Control characters other than tab, CR and LF
  // (which become blanks) are dropped; the caller's markup bytes never come
  // from here except the font-run codes.
  std::string Encode(std::string_view utf8, ScriptMode mode);

  // How often each code point was substituted or dropped since
  // construction or the last ClearStats.
  struct Counts {
    std::map<char32_t, std::pair<std::string, int>> substituted;  // cp -> (replacement, count)
    std::map<char32_t, int> dropped;
    int greek_runs = 0;
    int hebrew_runs = 0;
  };
  const Counts& counts() const { return counts_; }
  void ClearStats() { counts_ = Counts(); }

  // A few lines describing counts(): totals and the most frequent cases.
  std::string Report() const;

 private:
  // The Windows-1252 replacement for a code point it lacks (no scripts),
  // empty when there is none.
  std::string Substitute(char32_t cp);
  void Note(char32_t cp, const std::string& replacement);

  Counts counts_;
  std::map<char32_t, std::string> cache_;
  void* translit_ = nullptr;  // iconv_t
  void* locale_ = nullptr;    // locale_t used for transliteration
};

}  // namespace qm::convert
