#include "core/util/script_fonts.h"

#include "core/util/ansi.h"

namespace qm {
namespace {

// The Symbol-layout letter of every base Greek letter, alpha..omega
// (U+03B1..U+03C9, final sigma at U+03C2 included).
constexpr char kLowerToSymbol[25] = {'a', 'b', 'g', 'd', 'e', 'z', 'h', 'q', 'i', 'k', 'l', 'm', 'n',
                                     'x', 'o', 'p', 'r', 'V', 's', 't', 'u', 'f', 'c', 'y', 'w'};

// U+1F00..U+1FFF: the Symbol letter of each code point's base letter, "."
// for a mark standing alone, " " for an unassigned code point.
constexpr const char kExtended[257] =
    "aaaaaaaaAAAAAAAAeeeeee  EEEEEE  "
    "hhhhhhhhHHHHHHHHiiiiiiiiIIIIIIII"
    "oooooo  OOOOOO  uuuuuuuu U U U U"
    "wwwwwwwwWWWWWWWWaaeehhiioouuww  "
    "aaaaaaaaAAAAAAAAhhhhhhhhHHHHHHHH"
    "wwwwwwwwWWWWWWWWaaaaa aaAAAAA.i."
    "..hhh hhEEHHH...iiii  iiIIII ..."
    "uuuurruuUUUUR...  www wwOOWWW.. ";

// Symbol letter -> Greek code point ('j', 'J' and 'v' are the symbol
// variants phi, theta and pi of the font).
char32_t SymbolLetterToGreek(char c) {
  if (c >= 'a' && c <= 'z') {
    for (int i = 0; i < 25; ++i) {
      if (kLowerToSymbol[i] == c) return static_cast<char32_t>(0x03B1 + i);
    }
    if (c == 'j') return 0x03D5;
    if (c == 'v') return 0x03D6;
    return 0;
  }
  if (c == 'V') return 0x03C2;
  if (c == 'J') return 0x03D1;
  if (c >= 'A' && c <= 'Z') {
    char lower = static_cast<char>(c + 32);
    for (int i = 0; i < 25; ++i) {
      if (kLowerToSymbol[i] == lower && i != 17) return static_cast<char32_t>(0x0391 + i);
    }
  }
  return 0;
}

char32_t SymbolToBase(char s) {
  char32_t g = SymbolLetterToGreek(s);
  return g;
}

}  // namespace

bool IsGreekCodePoint(char32_t cp) {
  return (cp >= 0x0370 && cp <= 0x03E1) || (cp >= 0x03F0 && cp <= 0x03FF) ||
         (cp >= 0x1F00 && cp <= 0x1FFF);
}

bool IsHebrewCodePoint(char32_t cp) { return cp >= 0x0591 && cp <= 0x05F4; }

char32_t GreekBaseLetter(char32_t cp, bool* rough) {
  if (rough) *rough = false;
  if (cp >= 0x1F00 && cp <= 0x1FFF) {
    char s = kExtended[cp - 0x1F00];
    if (s == '.' || s == ' ') return 0;
    if (rough) {
      *rough = (((cp >= 0x1F00 && cp < 0x1F70) || (cp >= 0x1F80 && cp < 0x1FB0)) && (cp & 1)) ||
               cp == 0x1FE5 || cp == 0x1FEC;
    }
    return SymbolToBase(s);
  }
  switch (cp) {
    case 0x0386: return 0x0391;
    case 0x0388: return 0x0395;
    case 0x0389: return 0x0397;
    case 0x038A: case 0x03AA: return 0x0399;
    case 0x038C: return 0x039F;
    case 0x038E: case 0x03AB: return 0x03A5;
    case 0x038F: return 0x03A9;
    case 0x0390: case 0x03AF: case 0x03CA: return 0x03B9;
    case 0x03AC: return 0x03B1;
    case 0x03AD: return 0x03B5;
    case 0x03AE: return 0x03B7;
    case 0x03B0: case 0x03CB: case 0x03CD: return 0x03C5;
    case 0x03CC: return 0x03BF;
    case 0x03CE: return 0x03C9;
    case 0x03D0: return 0x03B2;
    case 0x03D1: return 0x03B8;
    case 0x03D5: return 0x03C6;
    case 0x03D6: return 0x03C0;
    case 0x03F0: return 0x03BA;
    case 0x03F1: return 0x03C1;
    case 0x03F2: return 0x03C3;
    case 0x03F9: return 0x03A3;
    case 0x0374: case 0x0375: case 0x037A: case 0x0384: case 0x0385: return 0;
    default: break;
  }
  if ((cp >= 0x0391 && cp <= 0x03A9 && cp != 0x03A2) || (cp >= 0x03B1 && cp <= 0x03C9)) return cp;
  if (cp >= 0x0300 && cp <= 0x036F) return 0;
  if (IsGreekCodePoint(cp)) return 0;  // other signs of the block: no letter
  return cp;
}

bool AppendGreekAsSymbol(std::string* out, char32_t cp) {
  if (cp == 0x037E) {  // Greek question mark
    out->push_back(';');
    return true;
  }
  if (cp == 0x0387) {  // ano teleia
    out->push_back(static_cast<char>(0xB7));
    return true;
  }
  if (!IsGreekCodePoint(cp) && !(cp >= 0x0300 && cp <= 0x036F)) return false;
  char32_t base = GreekBaseLetter(cp);
  if (base == 0) return true;  // a mark: not stored
  if (base >= 0x03B1 && base <= 0x03C9) {
    out->push_back(kLowerToSymbol[base - 0x03B1]);
  } else if (base >= 0x0391 && base <= 0x03A9) {
    out->push_back(static_cast<char>(kLowerToSymbol[base - 0x0391] - 32));
  }
  return true;
}

bool AppendHebrewAsCp1255(std::string* out, char32_t cp) {
  if (!IsHebrewCodePoint(cp)) return false;
  unsigned byte = 0;
  if (cp >= 0x05D0 && cp <= 0x05EA) {
    byte = 0xE0 + (cp - 0x05D0);
  } else if (cp >= 0x05B0 && cp <= 0x05B9) {
    byte = 0xC0 + (cp - 0x05B0);
  } else if (cp == 0x05BA) {
    byte = 0xC9;  // holam haser for vav: the holam of the code page
  } else if (cp >= 0x05BB && cp <= 0x05C3) {
    byte = 0xCB + (cp - 0x05BB);
  } else if (cp == 0x05C7) {
    byte = 0xC8;  // qamats qatan: the qamats of the code page
  } else if (cp >= 0x05F0 && cp <= 0x05F4) {
    byte = 0xD4 + (cp - 0x05F0);
  }
  if (byte != 0) out->push_back(static_cast<char>(byte));
  return true;
}

std::string SymbolGreekToUtf8(std::string_view symbol_text) {
  std::string out;
  out.reserve(symbol_text.size() * 2);
  for (char c : symbol_text) {
    char32_t g = SymbolLetterToGreek(c);
    if (g == 0 && static_cast<unsigned char>(c) == 0xB7) g = 0x0387;
    AppendUtf8(&out, g != 0 ? g : Cp1252ToCodePoint(c));
  }
  return out;
}

std::string Cp1255HebrewToUtf8(std::string_view cp1255_text) {
  std::string out;
  out.reserve(cp1255_text.size() * 2);
  for (char ch : cp1255_text) {
    unsigned c = static_cast<unsigned char>(ch);
    char32_t cp = 0;
    if (c >= 0xE0 && c <= 0xFA) {
      cp = 0x05D0 + (c - 0xE0);
    } else if (c >= 0xC0 && c <= 0xC9) {
      cp = 0x05B0 + (c - 0xC0);
    } else if (c >= 0xCB && c <= 0xD3) {
      cp = 0x05BB + (c - 0xCB);
    } else if (c >= 0xD4 && c <= 0xD8) {
      cp = 0x05F0 + (c - 0xD4);
    } else {
      cp = Cp1252ToCodePoint(ch);
    }
    AppendUtf8(&out, cp);
  }
  return out;
}

std::string ScriptRunsToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\x01' || c == '\x02') {
      size_t end = text.find('\x08', i + 1);
      if (end == std::string_view::npos) end = text.size();
      const std::string_view run = text.substr(i + 1, end - i - 1);
      out += c == '\x01' ? Cp1255HebrewToUtf8(run) : SymbolGreekToUtf8(run);
      i = end + 1;
    } else {
      if (c != '\x08') AppendUtf8(&out, Cp1252ToCodePoint(c));
      ++i;
    }
  }
  return out;
}

}  // namespace qm
