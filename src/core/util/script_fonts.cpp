/*
 * Converts Greek and Hebrew between Unicode code points and the single-byte font encodings kept in
 * module files: Greek in the Symbol letter layout with trailing mark bytes, Hebrew in
 * Windows-1255. Encoding splits a precomposed Greek code point into a base letter (through the
 * kExtended table or a switch) and a set of mark bits, then writes the letter's Symbol byte and
 * one byte per mark in the fixed order of kMarkBytes. Decoding reads a letter, gathers the mark
 * bytes after it and looks for a precomposed code point with ComposeGreek, falling back to
 * combining characters. ScriptRunsToUtf8 applies the two decoders to the 0x01 and 0x02 runs of
 * Windows-1252 text.
 */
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
  // Lowercase letters map by their index in kLowerToSymbol, so 'q' at index 7 gives U+03B1 + 7 =
  // U+03B8 (theta).
  if (c >= 'a' && c <= 'z') {
    for (int i = 0; i < 25; ++i) {
      if (kLowerToSymbol[i] == c) return static_cast<char32_t>(0x03B1 + i);
    }
    // 'j' and 'v' are the only lowercase letters missing from kLowerToSymbol, so every lowercase
    // ASCII letter yields a code point.
    if (c == 'j') return 0x03D5;
    if (c == 'v') return 0x03D6;
    return 0;
  }
  // 'V' (final sigma) and 'J' are handled before the general capital loop because their lowercase
  // forms are not table entries.
  if (c == 'V') return 0x03C2;
  if (c == 'J') return 0x03D1;
  if (c >= 'A' && c <= 'Z') {
    // Capitals share the lowercase table, offset by 32, and the result is based at U+0391. For
    // example, 'W' becomes 'w' at index 24, giving U+03A9. Index 17 is excluded because U+03A2 is
    // unassigned.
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

// Accents and breathings stored after their letter (bytes Windows-1252
// leaves unassigned and the font has no glyph for).
enum GreekMark : unsigned {
  // Each value is a separate bit, so a letter's marks combine with | and repeated marks collapse.
  kAcute = 1,       // also stands for the grave (monotonic tonos)
  kCircumflex = 2,
  kDiaeresis = 4,
  kSmooth = 8,
  kRough = 16,
};
constexpr struct {
  unsigned mark;
  char byte;
  char32_t combining;
} kMarkBytes[] = {
    // In storage order: breathing, diaeresis, accent.
    {kSmooth, '\x90', 0x0313}, {kRough, '\x9D', 0x0314},    {kDiaeresis, '\x8F', 0x0308},
    {kAcute, '\x81', 0x0301},  {kCircumflex, '\x8D', 0x0342},
};

// The marks of a precomposed Greek code point (iota subscript, length
// marks and the like are not kept).
unsigned GreekMarks(char32_t cp) {
  // Within each group of eight, odd offsets carry the rough breathing and offset / 2 picks the
  // accent. For example, U+1F04 has k = 4, giving smooth | acute (ἄ).
  if (cp >= 0x1F00 && cp < 0x1F70) {
    // Groups of eight: smooth, rough, each bare, with grave, acute and
    // circumflex.
    unsigned k = (cp - 0x1F00) % 8;
    static constexpr unsigned kAccent[4] = {0, kAcute, kAcute, kCircumflex};
    return ((k & 1) ? kRough : kSmooth) | kAccent[k / 2];
  }
  // The forms with iota subscript repeat the mark pattern of the range 0x80 lower; the subscript
  // itself is not kept.
  if (cp >= 0x1F80 && cp < 0x1FB0) return GreekMarks(cp - 0x80);
  if (cp >= 0x1F70 && cp < 0x1F7E) return kAcute;
  switch (cp) {
    case 0x0386: case 0x0388: case 0x0389: case 0x038A: case 0x038C: case 0x038E: case 0x038F:
    case 0x03AC: case 0x03AD: case 0x03AE: case 0x03AF: case 0x03CC: case 0x03CD: case 0x03CE:
    case 0x1FB2: case 0x1FB4: case 0x1FBA: case 0x1FBB: case 0x1FC2: case 0x1FC4: case 0x1FC8: case 0x1FC9:
    case 0x1FCA: case 0x1FCB: case 0x1FDA: case 0x1FDB: case 0x1FEA: case 0x1FEB: case 0x1FF2: case 0x1FF4:
    case 0x1FF8: case 0x1FF9: case 0x1FFA: case 0x1FFB:
      return kAcute;
    case 0x0390: case 0x03B0: case 0x1FD2: case 0x1FD3: case 0x1FE2: case 0x1FE3:
      return kDiaeresis | kAcute;
    case 0x03AA: case 0x03AB: case 0x03CA: case 0x03CB:
      return kDiaeresis;
    case 0x1FB6: case 0x1FB7: case 0x1FC6: case 0x1FC7: case 0x1FD6: case 0x1FE6: case 0x1FF6: case 0x1FF7:
      return kCircumflex;
    case 0x1FD7: case 0x1FE7:
      return kDiaeresis | kCircumflex;
    case 0x1FE4:
      return kSmooth;
    case 0x1FE5: case 0x1FEC:
      return kRough;
    default:
      return 0;
  }
}

// The marks of a combining character used with Greek.
unsigned CombiningGreekMark(char32_t cp) {
  switch (cp) {
    case 0x0300: case 0x0301: case 0x0341: return kAcute;
    case 0x0342: case 0x0302: return kCircumflex;
    case 0x0308: return kDiaeresis;
    case 0x0313: case 0x0343: return kSmooth;
    case 0x0314: return kRough;
    case 0x0344: return kDiaeresis | kAcute;
    default: return 0;
  }
}

// The precomposed form of a base letter with marks, or 0 when Unicode has
// none (the marks are then written as combining characters).
char32_t ComposeGreek(char32_t base, unsigned marks) {
  // Breathing forms are computed arithmetically from the start of each letter's group in the
  // Extended block, using the same layout that GreekMarks decodes.
  if (marks == 0) return base;
  const unsigned breathing = marks & (kSmooth | kRough);
  const unsigned accent = marks & (kAcute | kCircumflex);
  if (breathing != 0 && (marks & kDiaeresis) == 0) {
    static constexpr char32_t kGroups[][2] = {
        {0x03B1, 0x1F00}, {0x0391, 0x1F08}, {0x03B5, 0x1F10}, {0x0395, 0x1F18}, {0x03B7, 0x1F20},
        {0x0397, 0x1F28}, {0x03B9, 0x1F30}, {0x0399, 0x1F38}, {0x03BF, 0x1F40}, {0x039F, 0x1F48},
        {0x03C5, 0x1F50}, {0x03A5, 0x1F58}, {0x03C9, 0x1F60}, {0x03A9, 0x1F68}};
    // Rho takes breathings only without an accent, and capital rho only with the rough breathing
    // alone. Any other rho combination finds no group and returns 0.
    if (base == 0x03C1 && accent == 0) return breathing == kRough ? 0x1FE5 : 0x1FE4;
    if (base == 0x03A1 && marks == kRough) return 0x1FEC;
    for (const auto& g : kGroups) {
      if (g[0] != base) continue;
      // Alpha with smooth and acute gives 0x1F00 + 0 + 4 = U+1F04. Capital upsilon with smooth
      // gives U+1F58, which kExtended marks blank, so the result is 0.
      char32_t cp = g[1] + (breathing == kRough ? 1 : 0) + (accent == kAcute ? 4 : accent == kCircumflex ? 6 : 0);
      return kExtended[cp - 0x1F00] != ' ' ? cp : 0;
    }
    return 0;
  }
  // Unicode has no precomposed letter with both a breathing and a diaeresis.
  if (breathing != 0) return 0;
  struct Form {
    char32_t base;
    unsigned marks;
    char32_t cp;
  };
  static constexpr Form kForms[] = {
      {0x03B1, kAcute, 0x03AC}, {0x03B5, kAcute, 0x03AD}, {0x03B7, kAcute, 0x03AE}, {0x03B9, kAcute, 0x03AF},
      {0x03BF, kAcute, 0x03CC}, {0x03C5, kAcute, 0x03CD}, {0x03C9, kAcute, 0x03CE}, {0x0391, kAcute, 0x0386},
      {0x0395, kAcute, 0x0388}, {0x0397, kAcute, 0x0389}, {0x0399, kAcute, 0x038A}, {0x039F, kAcute, 0x038C},
      {0x03A5, kAcute, 0x038E}, {0x03A9, kAcute, 0x038F},
      {0x03B9, kDiaeresis, 0x03CA}, {0x03C5, kDiaeresis, 0x03CB}, {0x0399, kDiaeresis, 0x03AA},
      {0x03A5, kDiaeresis, 0x03AB}, {0x03B9, kDiaeresis | kAcute, 0x0390}, {0x03C5, kDiaeresis | kAcute, 0x03B0},
      {0x03B1, kCircumflex, 0x1FB6}, {0x03B7, kCircumflex, 0x1FC6}, {0x03B9, kCircumflex, 0x1FD6},
      {0x03C5, kCircumflex, 0x1FE6}, {0x03C9, kCircumflex, 0x1FF6}, {0x03B9, kDiaeresis | kCircumflex, 0x1FD7},
      {0x03C5, kDiaeresis | kCircumflex, 0x1FE7}};
  // Marks must match exactly, so for example alpha with diaeresis finds no entry and is written
  // with a combining character.
  for (const auto& f : kForms) {
    if (f.base == base && f.marks == marks) return f.cp;
  }
  return 0;
}

unsigned ByteMark(char byte) {
  for (const auto& m : kMarkBytes) {
    if (m.byte == byte) return m.mark;
  }
  return 0;
}

// Iterating kMarkBytes rather than the bits keeps the storage order breathing, diaeresis, accent,
// whatever order the marks arrived in.
void AppendMarkBytes(std::string* out, unsigned marks) {
  for (const auto& m : kMarkBytes) {
    if (marks & m.mark) out->push_back(m.byte);
  }
}

}  // namespace

bool IsGreekCodePoint(char32_t cp) {
  return (cp >= 0x0370 && cp <= 0x03E1) || (cp >= 0x03F0 && cp <= 0x03FF) ||
         (cp >= 0x1F00 && cp <= 0x1FFF);
}

bool IsHebrewCodePoint(char32_t cp) { return cp >= 0x0591 && cp <= 0x05F4; }

char32_t GreekBaseLetter(char32_t cp, bool* rough) {
  if (rough) *rough = false;
  // Entries marked '.' or ' ' in kExtended are standalone marks or unassigned code points, and
  // yield 0.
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
  // U+03A2 is excluded because no capital final sigma exists.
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
  // Combining diacritics (U+0300..U+036F) are accepted here even though IsGreekCodePoint does not
  // cover them.
  if (!IsGreekCodePoint(cp) && !(cp >= 0x0300 && cp <= 0x036F)) return false;
  char32_t base = GreekBaseLetter(cp);
  if (base == 0) {
    // A combining mark: stored after the letter it follows.
    unsigned marks = CombiningGreekMark(cp);
    // Mark bytes already written after the previous letter are gathered and then rewritten
    // together with the new mark. This keeps them in storage order and merges duplicates. A mark
    // with no letter before it appends nothing.
    size_t letter_end = out->size();
    while (letter_end > 0 && ByteMark((*out)[letter_end - 1]) != 0) marks |= ByteMark((*out)[--letter_end]);
    if (marks != 0 && letter_end > 0 && SymbolLetterToGreek((*out)[letter_end - 1]) != 0) {
      out->resize(letter_end);
      AppendMarkBytes(out, marks);
    }
    return true;
  }
  if (base >= 0x03B1 && base <= 0x03C9) {
    // For example, U+1F04 gives base U+03B1 and is written as "a\x90\x81".
    out->push_back(kLowerToSymbol[base - 0x03B1]);
  } else if (base >= 0x0391 && base <= 0x03A9) {
    out->push_back(static_cast<char>(kLowerToSymbol[base - 0x0391] - 32));
  } else {
    // Code points that have no base letter within these two ranges append nothing but still count
    // as Greek.
    return true;
  }
  AppendMarkBytes(out, GreekMarks(cp));
  return true;
}

// Code points the code page lacks, such as cantillation, return true without appending anything.
bool AppendHebrewAsCp1255(std::string* out, char32_t cp) {
  if (!IsHebrewCodePoint(cp)) return false;
  unsigned byte = 0;
  if (cp >= 0x05D0 && cp <= 0x05EA) {
    byte = 0xE0 + (cp - 0x05D0);
  } else if (cp >= 0x05B0 && cp <= 0x05B9) {
    byte = 0xC0 + (cp - 0x05B0);
  } else if (cp == 0x05BA) {
    // This shares 0xC9 with U+05B9, so decoding returns holam. Qamats qatan likewise comes back as
    // qamats (U+05B8).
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
  for (size_t i = 0; i < symbol_text.size(); ++i) {
    char c = symbol_text[i];
    char32_t g = SymbolLetterToGreek(c);
    if (g == 0) {
      // 0xB7 is taken back as ano teleia, reversing AppendGreekAsSymbol.
      if (static_cast<unsigned char>(c) == 0xB7) g = 0x0387;
      // A mark byte without a letter before it stays the byte's character.
      AppendUtf8(&out, g != 0 ? g : Cp1252ToCodePoint(c));
      continue;
    }
    unsigned marks = 0;
    while (i + 1 < symbol_text.size() && ByteMark(symbol_text[i + 1]) != 0) marks |= ByteMark(symbol_text[++i]);
    if (char32_t composed = ComposeGreek(g, marks)) {
      AppendUtf8(&out, composed);
      continue;
    }
    AppendUtf8(&out, g);
    // When no precomposed form exists, the combining characters follow in kMarkBytes order.
    for (const auto& m : kMarkBytes) {
      if (marks & m.mark) AppendUtf8(&out, m.combining);
    }
  }
  return out;
}

std::string Cp1255HebrewToUtf8(std::string_view cp1255_text) {
  std::string out;
  out.reserve(cp1255_text.size() * 2);
  for (char ch : cp1255_text) {
    unsigned c = static_cast<unsigned char>(ch);
    char32_t cp = 0;
    // These ranges are the inverse of AppendHebrewAsCp1255's. 0xCA and the bytes above 0xFA fall
    // through to Windows-1252.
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
    // A run ends at the first 0x08, so a code byte inside the run is passed to the run's decoder
    // rather than opening a new run.
    if (c == '\x01' || c == '\x02') {
      size_t end = text.find('\x08', i + 1);
      if (end == std::string_view::npos) end = text.size();
      const std::string_view run = text.substr(i + 1, end - i - 1);
      out += c == '\x01' ? Cp1255HebrewToUtf8(run) : SymbolGreekToUtf8(run);
      // When the run has no terminator, end equals text.size(), so i moves past the end and the
      // loop stops.
      i = end + 1;
    } else {
      if (c != '\x08') AppendUtf8(&out, Cp1252ToCodePoint(c));
      ++i;
    }
  }
  return out;
}

// The search starts after the run code. For example, "\x01ab\x08c" with start 0 finds 0x08 at 3
// and returns 4.
size_t FontRunEnd(std::string_view text, size_t start) {
  const size_t end = text.find('\x08', start + 1);
  return end == std::string_view::npos ? text.size() : end + 1;
}

}  // namespace qm
