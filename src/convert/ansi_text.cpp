/*
 * Encodes UTF-8 text as Windows-1252 for modules. AnsiEncoder::Encode decodes the input to code
 * points and passes Windows-1252 characters through. It reads C1 code points as code page 437.
 * Greek and Hebrew letters are wrapped into font runs (0x02 or 0x01, the script's bytes, 0x08),
 * transliterated or dropped according to ScriptMode. Anything else goes through Substitute, which
 * tries fixed rules and then iconv transliteration and caches each answer. Every substitution and
 * drop is counted in counts_ for Report, and cache_ and counts_ keep growing across Encode calls
 * on one encoder.
 */
#include "convert/ansi_text.h"

#include <iconv.h>
#include <locale.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/util/ansi.h"
#include "core/util/script_fonts.h"

namespace qm::convert {
namespace {

// Code page 437, bytes 0x80..0x9F.
constexpr char16_t kCp437High[32] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192};

// The Windows-1252 byte of a code point, or -1.
int Cp1252Byte(char32_t cp) {
  // ASCII and U+00A0..U+00FF equal their byte. For other code points the bytes 0x80..0x9F are
  // searched, and a mapping below 0xA0 is refused, so a C1 code point gets -1 even if the table
  // maps its byte to itself.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int b = 0x80; b < 0xA0; ++b) {
    char32_t mapped = Cp1252ToCodePoint(static_cast<char>(b));
    if (mapped == cp && mapped >= 0xA0) return b;
  }
  return -1;
}

// Transliterations mark long vowels with a macron (Greek eta as e-macron
// U+0113, omega as o-macron U+014D), which Windows-1252 lacks; a
// circumflex keeps them apart from the short vowels (epsilon "e", omicron
// "o"), as the lexicons' own Hebrew transliterations mark long vowels. The
// same holds with an accent on top (U+1E17 e-macron-acute: e-circumflex).
// Returns 0 for other code points.
char LongVowelAsCircumflex(char32_t cp) {
  switch (cp) {
    // The returned bytes are Windows-1252 letters with a circumflex, e.g. U+014D gives 0xF4, o
    // with circumflex.
    case 0x0101: return '\xE2';  // a
    case 0x0100: return '\xC2';
    case 0x0113: case 0x1E15: case 0x1E17: return '\xEA';  // e
    case 0x0112: case 0x1E14: case 0x1E16: return '\xCA';
    case 0x012B: return '\xEE';  // i
    case 0x012A: return '\xCE';
    case 0x014D: case 0x1E51: case 0x1E53: return '\xF4';  // o
    case 0x014C: case 0x1E50: case 0x1E52: return '\xD4';
    case 0x016B: return '\xFB';  // u
    case 0x016A: return '\xDB';
    default: return 0;
  }
}

// These are the combining-mark blocks; Substitute drops such marks, while Encode lets them join a
// Greek or Hebrew run.
bool IsCombiningMark(char32_t cp) {
  return (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x1AB0 && cp <= 0x1AFF) ||
         (cp >= 0x1DC0 && cp <= 0x1DFF) || (cp >= 0x20D0 && cp <= 0x20FF) ||
         (cp >= 0xFE20 && cp <= 0xFE2F);
}

bool IsSpecialSpace(char32_t cp) {
  return (cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F || cp == 0x205F || cp == 0x3000 ||
         cp == 0x1680;
}

// Includes U+FFFD, so undecodable input from NextCodePoint ends up dropped and counted rather than
// transliterated.
bool IsInvisible(char32_t cp) {
  return (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
         (cp >= 0x2060 && cp <= 0x2064) || cp == 0xFEFF || cp == 0xFFFD;
}

std::string ToUtf8(char32_t cp) {
  std::string s;
  AppendUtf8(&s, cp);
  return s;
}

// Blanks and punctuation that may stand inside a Greek or Hebrew run when
// more of the script follows them.
bool IsRunJoiner(char32_t cp) {
  // U+00B7 and U+0387 are middle dots, and U+05BE is the Hebrew maqaf.
  return cp == ' ' || cp == ',' || cp == '.' || cp == ';' || cp == ':' || cp == 0x00B7 ||
         cp == 0x0387 || cp == 0x05BE;
}

bool IsGreekLetter(char32_t cp) { return IsGreekCodePoint(cp) && GreekBaseLetter(cp) != 0; }
bool IsHebrewLetter(char32_t cp) { return cp >= 0x05D0 && cp <= 0x05EA; }

}  // namespace

// Requires *pos < s.size(). A bad lead byte, a sequence cut off by the end or a missing
// continuation byte yields U+FFFD and advances only one byte, so the following bytes are decoded
// afresh. Example: C3 A9 gives (0x03<<6)|0x29 = U+00E9 and advances two bytes.
char32_t NextCodePoint(std::string_view s, size_t* pos) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  size_t p = *pos;
  unsigned c = byte(p);
  int extra = 0;
  char32_t cp = 0;
  if (c < 0x80) {
    *pos = p + 1;
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    *pos = p + 1;
    return 0xFFFD;
  }
  if (p + extra >= s.size()) {
    *pos = p + 1;
    return 0xFFFD;
  }
  for (int i = 1; i <= extra; ++i) {
    unsigned cc = byte(p + i);
    if ((cc & 0xC0) != 0x80) {
      *pos = p + 1;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  *pos = p + 1 + extra;
  return cp;
}

// The base letter indexes a table ordered alpha..omega, final sigma included; capitals use the
// same table and upper-case the first letter. Rough breathing adds "h", or "rh" for rho, so
// capital theta gives "Th" and omicron with rough breathing "ho". Other code points give "", which
// Encode counts as a drop.
std::string GreekToLatin(char32_t cp) {
  static const char* const kLatin[25] = {"a", "b", "g", "d", "e", "z", "e", "th", "i",
                                         "k", "l", "m", "n", "x", "o", "p", "r", "s",
                                         "s", "t", "u", "ph", "ch", "ps", "o"};
  bool rough = false;
  char32_t base = GreekBaseLetter(cp, &rough);
  if (cp == 0x037E) return ";";
  if (cp == 0x0387) return ".";
  std::string out;
  bool upper = false;
  if (base >= 0x03B1 && base <= 0x03C9) {
    out = kLatin[base - 0x03B1];
  } else if (base >= 0x0391 && base <= 0x03A9) {
    out = kLatin[base - 0x0391];
    upper = true;
  } else {
    return "";
  }
  if (rough) out = (out == "r") ? "rh" : "h" + out;
  if (upper) out[0] = static_cast<char>(out[0] - 32);
  return out;
}

// Alef..tav at U+05D0..U+05EA index the table, with final forms sharing their letter's value;
// U+05E9 shin, index 25, gives "sh". Points and other marks give "".
std::string HebrewToLatin(char32_t cp) {
  static const char* const kLatin[27] = {"'", "b", "g", "d", "h", "v", "z", "ch", "t",
                                         "y", "k", "k", "l", "m", "m", "n", "n", "s",
                                         "'", "p", "p", "ts", "ts", "q", "r", "sh", "t"};
  if (cp >= 0x05D0 && cp <= 0x05EA) return kLatin[cp - 0x05D0];
  switch (cp) {
    case 0x05BE: return "-";
    case 0x05C3: return ":";
    case 0x05F3: return "'";
    case 0x05F4: return "\"";
    case 0x05F0: return "v";
    case 0x05F1: return "vy";
    case 0x05F2: return "y";
    default: return "";
  }
}

// Either resource may fail to open and then stays null. Without iconv, Substitute skips
// transliteration; without the locale, iconv runs in the calling thread's locale.
AnsiEncoder::AnsiEncoder() {
  locale_t loc = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (loc != static_cast<locale_t>(0)) locale_ = loc;
  iconv_t cd = ::iconv_open("WINDOWS-1252//TRANSLIT", "UTF-8");
  if (cd != reinterpret_cast<iconv_t>(-1)) translit_ = cd;
}

AnsiEncoder::~AnsiEncoder() {
  if (translit_) ::iconv_close(static_cast<iconv_t>(translit_));
  if (locale_) ::freelocale(static_cast<locale_t>(locale_));
}

// An empty replacement counts as a drop. Otherwise the latest replacement is kept with the running
// count for that code point.
void AnsiEncoder::Note(char32_t cp, const std::string& replacement) {
  if (replacement.empty()) {
    ++counts_.dropped[cp];
  } else {
    auto& slot = counts_.substituted[cp];
    slot.first = replacement;
    ++slot.second;
  }
}

// Rules are tried in this order: special spaces become a blank, invisible characters and combining
// marks nothing, hyphen-like signs "-", long vowels circumflex letters; iconv comes last. Each
// result, empty ones included, is cached per code point, so iconv runs at most once per character
// for this encoder.
std::string AnsiEncoder::Substitute(char32_t cp) {
  auto it = cache_.find(cp);
  if (it != cache_.end()) return it->second;
  std::string out;
  if (IsSpecialSpace(cp)) {
    out = " ";
  } else if (IsInvisible(cp) || IsCombiningMark(cp)) {
    out.clear();
  } else if (cp == 0x2011 || cp == 0x2010 || cp == 0x2212) {
    out = "-";
  } else if (char c = LongVowelAsCircumflex(cp)) {
    out = std::string(1, c);
  } else if (translit_ != nullptr) {
    std::string in = ToUtf8(cp);
    char buf[32];
    char* inp = in.data();
    size_t inleft = in.size();
    char* outp = buf;
    size_t outleft = sizeof(buf);
    locale_t previous = static_cast<locale_t>(0);
    // iconv's transliteration follows the thread's LC_CTYPE locale, so the UTF-8 locale is
    // switched in for this call only and the previous one restored.
    if (locale_) previous = ::uselocale(static_cast<locale_t>(locale_));
    ::iconv(static_cast<iconv_t>(translit_), nullptr, nullptr, nullptr, nullptr);
    size_t r = ::iconv(static_cast<iconv_t>(translit_), &inp, &inleft, &outp, &outleft);
    if (locale_) ::uselocale(previous);
    std::string result(buf, outp);
    // A result is used only if iconv took the whole character and wrote no "?", which it puts for
    // characters it cannot transliterate; otherwise the character is dropped.
    if (r != static_cast<size_t>(-1) && inleft == 0 && result.find('?') == std::string::npos) {
      out = result;
    }
  }
  cache_[cp] = out;
  return out;
}

std::string AnsiEncoder::Encode(std::string_view utf8, ScriptMode mode) {
  std::vector<char32_t> cps;
  cps.reserve(utf8.size());
  // All code points are decoded first so that a font run can look ahead past blanks and
  // punctuation.
  for (size_t pos = 0; pos < utf8.size();) cps.push_back(NextCodePoint(utf8, &pos));

  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < cps.size(); ++i) {
    char32_t cp = cps[i];
    // Control characters are dropped without being counted; tab, newline and carriage return
    // become blanks.
    if (cp < 0x20 || cp == 0x7F) {
      if (cp == '\t' || cp == '\n' || cp == '\r') out.push_back(' ');
      continue;
    }
    if (cp >= 0x80 && cp <= 0x9F) {  // code page 437 read as Latin-1
      // Example: U+0082 is read as byte 0x82 of code page 437, which is U+00E9 and so Windows-1252
      // byte 0xE9. The correction is counted as a substitution.
      char32_t fixed = kCp437High[cp - 0x80];
      int b = Cp1252Byte(fixed);
      std::string rep = b >= 0 ? std::string(1, static_cast<char>(b)) : std::string();
      Note(cp, rep);
      out += rep;
      continue;
    }
    int b = Cp1252Byte(cp);
    if (b >= 0) {
      out.push_back(static_cast<char>(b));
      continue;
    }
    bool greek = IsGreekCodePoint(cp);
    bool hebrew = IsHebrewCodePoint(cp);
    // A run starts only at a letter: of either script in kFontRuns, of Hebrew only in kHebrewRuns.
    // The first letter's script decides the whole run.
    if ((mode == ScriptMode::kFontRuns && (IsGreekLetter(cp) || IsHebrewLetter(cp))) ||
        (mode == ScriptMode::kHebrewRuns && IsHebrewLetter(cp))) {
      // One run: letters and marks of the script, and blanks or punctuation
      // between them.
      std::string run;
      size_t j = i;
      while (j < cps.size()) {
        char32_t c = cps[j];
        bool mine = greek ? (IsGreekCodePoint(c) || IsCombiningMark(c))
                          : (IsHebrewCodePoint(c) || IsCombiningMark(c));
        if (mine) {
          if (greek) AppendGreekAsSymbol(&run, c);
          else AppendHebrewAsCp1255(&run, c);
          ++j;
          continue;
        }
        // Blanks and punctuation join the run only when the stretch of them ends in a letter of
        // the same script. "alpha, beta" in Greek stays one run, while a trailing ", " is left for
        // the plain path.
        if (IsRunJoiner(c)) {
          size_t k = j;
          while (k < cps.size() && IsRunJoiner(cps[k])) ++k;
          if (k < cps.size() && (greek ? IsGreekLetter(cps[k]) : IsHebrewLetter(cps[k]))) {
            for (size_t m = j; m < k; ++m) {
              char32_t jc = cps[m];
              // Inside a run the maqaf is encoded as Hebrew, a middle dot becomes 0xB7 in Greek
              // runs and "." in Hebrew runs, and the other joiners are their ASCII bytes.
              if (jc == 0x05BE && !greek) AppendHebrewAsCp1255(&run, jc);
              else if (jc == 0x0387 || jc == 0x00B7) run.push_back(greek ? static_cast<char>(0xB7) : '.');
              else run.push_back(static_cast<char>(jc));
            }
            j = k;
            continue;
          }
        }
        break;
      }
      if (!run.empty()) {
        out.push_back(greek ? '\x02' : '\x01');
        out += run;
        out.push_back('\x08');
        if (greek) ++counts_.greek_runs;
        else ++counts_.hebrew_runs;
      }
      // j points past the run's last code point and the loop adds one, so i = j - 1 resumes right
      // after the run.
      i = j - 1;
      continue;
    }
    std::string rep;
    // kLatinOnly drops every Greek and Hebrew code point, and kHebrewRuns drops Greek and any
    // Hebrew not taken into a run. Other modes transliterate, which covers a Greek or Hebrew code
    // point outside a run.
    if ((mode == ScriptMode::kLatinOnly || mode == ScriptMode::kHebrewRuns) && (greek || hebrew)) rep.clear();
    else if (greek) rep = GreekToLatin(cp);
    else if (hebrew) rep = HebrewToLatin(cp);
    else rep = Substitute(cp);
    Note(cp, rep);
    out += rep;
  }
  return out;
}

// Sums the counts, then lists each kind as U+XXXX>"text"xN or U+XXXX xN, most frequent first. Each
// list stops after twelve items with "...", and snprintf cuts any line longer than 256 bytes.
std::string AnsiEncoder::Report() const {
  std::string out;
  char line[256];
  int subst = 0, dropped = 0;
  for (const auto& [cp, v] : counts_.substituted) subst += v.second;
  for (const auto& [cp, n] : counts_.dropped) dropped += n;
  std::snprintf(line, sizeof line,
                "  characters: %d transliterated (%zu kinds), %d dropped (%zu kinds); "
                "%d Greek and %d Hebrew font runs\n",
                subst, counts_.substituted.size(), dropped, counts_.dropped.size(), counts_.greek_runs,
                counts_.hebrew_runs);
  out += line;
  auto list = [&](const char* what, std::vector<std::pair<int, std::string>> items) {
    if (items.empty()) return;
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    out += "    ";
    out += what;
    out += ":";
    size_t shown = 0;
    for (const auto& [n, text] : items) {
      // shown++ == 12 lets twelve items through and stops at the thirteenth.
      if (shown++ == 12) {
        out += " ...";
        break;
      }
      out += " " + text;
    }
    out += "\n";
  };
  std::vector<std::pair<int, std::string>> items;
  for (const auto& [cp, v] : counts_.substituted) {
    std::snprintf(line, sizeof line, "U+%04X>\"%s\"x%d", static_cast<unsigned>(cp),
                  Cp1252ToUtf8(v.first).c_str(), v.second);
    items.emplace_back(v.second, line);
  }
  list("transliterated", items);
  items.clear();
  for (const auto& [cp, n] : counts_.dropped) {
    std::snprintf(line, sizeof line, "U+%04X x%d", static_cast<unsigned>(cp), n);
    items.emplace_back(n, line);
  }
  list("dropped", items);
  return out;
}

}  // namespace qm::convert
