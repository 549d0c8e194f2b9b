/*
 * Case folding, sort weights and conversion for Windows-1252 text, driven by 256-entry tables that
 * MakeTables computes at compile time into kT. The lower and upper tables serve the case
 * functions, and the letter table serves IsAnsiLetter. AnsiCompareText compares by primary weight
 * first, then by lowercase byte. The UTF-8 conversions go through kHigh for bytes 0x80..0x9F in
 * both directions.
 */
#include "core/util/ansi.h"

#include <array>
#include <cstdint>

namespace qm {
namespace {

inline unsigned char U(char c) { return static_cast<unsigned char>(c); }

// Code points of bytes 0x80..0x9F, indexed by byte - 0x80. Cp1252ToCodePoint reads it, and
// Utf8ToCp1252 searches it linearly.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The base letter (lowercase ASCII) of a Windows-1252 letter, or 0.
constexpr char BaseLetter(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c + 32);
  if (c >= 'a' && c <= 'z') return static_cast<char>(c);
  switch (c) {
    case 0x83: return 'f';
    case 0x8A: case 0x9A: case 0xDF: return 's';
    case 0x8C: case 0x9C: return 'o';
    case 0x8E: case 0x9E: return 'z';
    case 0x9F: case 0xDD: case 0xFD: case 0xFF: return 'y';
    case 0xAA: return 'a';
    case 0xBA: return 'o';
    case 0xB5: return 'm';
    case 0xC7: case 0xE7: return 'c';
    case 0xD0: case 0xF0: return 'd';
    case 0xD1: case 0xF1: return 'n';
    default: break;
  }
  if (c >= 0xC0 && c <= 0xC6) return 'a';
  if (c >= 0xE0 && c <= 0xE6) return 'a';
  if ((c >= 0xC8 && c <= 0xCB) || (c >= 0xE8 && c <= 0xEB)) return 'e';
  if ((c >= 0xCC && c <= 0xCF) || (c >= 0xEC && c <= 0xEF)) return 'i';
  if ((c >= 0xD2 && c <= 0xD6) || c == 0xD8 || (c >= 0xF2 && c <= 0xF6) || c == 0xF8) return 'o';
  if ((c >= 0xD9 && c <= 0xDC) || (c >= 0xF9 && c <= 0xFC)) return 'u';
  if (c == 0xDE || c == 0xFE) return '{';  // thorn sorts after z
  return 0;
}

struct Tables {
  std::array<unsigned char, 256> lower{};
  std::array<unsigned char, 256> upper{};
  std::array<uint16_t, 256> primary{};
  std::array<bool, 256> letter{};
};

constexpr Tables MakeTables() {
  Tables t{};
  // Starts from identity mappings, so bytes without case map to themselves.
  for (int i = 0; i < 256; ++i) {
    t.lower[i] = static_cast<unsigned char>(i);
    t.upper[i] = static_cast<unsigned char>(i);
  }
  for (int i = 'A'; i <= 'Z'; ++i) {
    t.lower[i] = static_cast<unsigned char>(i + 32);
    t.upper[i + 32] = static_cast<unsigned char>(i);
  }
  // Upper-half case pairs outside the 0xC0..0xFE block, each written as {uppercase, lowercase}.
  const unsigned char pairs[][2] = {{0x8A, 0x9A}, {0x8C, 0x9C}, {0x8E, 0x9E}, {0x9F, 0xFF}};
  for (const auto& p : pairs) {
    t.lower[p[0]] = p[1];
    t.upper[p[1]] = p[0];
  }
  for (int i = 0xC0; i <= 0xDE; ++i) {
    // 0xD7 has no case; skipping it also leaves 0xF7 unchanged in upper.
    if (i == 0xD7) continue;
    t.lower[i] = static_cast<unsigned char>(i + 32);
    t.upper[i + 32] = static_cast<unsigned char>(i);
  }
  for (int i = 0; i < 256; ++i) {
    char base = BaseLetter(static_cast<unsigned char>(i));
    t.letter[i] = base != 0;
    if (base != 0) {
      // Letters weigh 0x400 and up, two apart per base letter, so letters with the same base share
      // one weight: 'e' gets 0x400 + 4 * 2 = 0x408.
      t.primary[i] = static_cast<uint16_t>(0x400 + (base - 'a') * 2);
    } else if (i >= '0' && i <= '9') {
      t.primary[i] = static_cast<uint16_t>(0x300 + (i - '0'));
    } else {
      // Other bytes weigh their own value, below 0x100, so symbols sort before digits
      // (0x300..0x309) and digits before letters.
      t.primary[i] = static_cast<uint16_t>(i);
    }
  }
  return t;
}

constexpr Tables kT = MakeTables();

}  // namespace

char AnsiLowerChar(char c) { return static_cast<char>(kT.lower[U(c)]); }
char AnsiUpperChar(char c) { return static_cast<char>(kT.upper[U(c)]); }

std::string AnsiLowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = AnsiLowerChar(c);
  return r;
}

std::string AnsiUpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = AnsiUpperChar(c);
  return r;
}

bool IsAnsiLetter(char c) { return kT.letter[U(c)]; }

int AnsiCompareText(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  // Equal bytes weigh the same at both levels: both start after the common
  // prefix (names such as "... Version 12" and "... Version 13" share most).
  size_t same = 0;
  while (same < n && a[same] == b[same]) ++same;
  // Primary: base letters, digits, symbols; length decides after a common prefix.
  for (size_t i = same; i < n; ++i) {
    // The first differing weight decides, whatever the lengths: "abd" against "ABCD" meets d
    // (0x406) against C (0x404) and returns 2.
    int d = int(kT.primary[U(a[i])]) - int(kT.primary[U(b[i])]);
    if (d != 0) return d;
  }
  // The length decides only when all primary weights match, so "ab" sorts before "ABc".
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  // Secondary: accents (the lowercase bytes), so the order is total up to case.
  for (size_t i = same; i < n; ++i) {
    // With equal lengths and primary weights, the lowercase bytes break the tie. An accent
    // therefore separates two strings but case alone never does: "AB" and "ab" return 0.
    int d = int(kT.lower[U(a[i])]) - int(kT.lower[U(b[i])]);
    if (d != 0) return d;
  }
  return 0;
}

int AnsiCompareStr(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return int(U(a[i])) - int(U(b[i]));
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

char32_t Cp1252ToCodePoint(char c) {
  unsigned char u = U(c);
  // Only bytes 0x80..0x9F differ from their own value as code points.
  if (u >= 0x80 && u < 0xA0) return kHigh[u - 0x80];
  return u;
}

void AppendUtf8(std::string* out, char32_t cp) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // Worked two-byte form: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Cp1252ToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  for (char c : s) AppendUtf8(&out, Cp1252ToCodePoint(c));
  return out;
}

std::string Utf8ToCp1252(std::string_view s, char replacement) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = U(s[i]);
    char32_t cp;
    size_t len;
    // The lead byte gives the sequence length and its payload bits. A lone continuation byte, or a
    // byte of 0xF8 or above, becomes one replacement, and the scan moves on one byte.
    if (c < 0x80) { cp = c; len = 1; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
    else { out.push_back(replacement); ++i; continue; }
    // A sequence cut off by the end of input yields one replacement and ends the conversion.
    if (i + len > s.size()) { out.push_back(replacement); break; }
    bool ok = true;
    for (size_t k = 1; k < len; ++k) {
      unsigned char cc = U(s[i + k]);
      if ((cc & 0xC0) != 0x80) { ok = false; break; }
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Only the lead byte is consumed here, so the next byte is examined again as a possible lead.
    if (!ok) { out.push_back(replacement); ++i; continue; }
    i += len;
    // Code points below 0x80 and in 0xA0..0xFF are the same byte in the code page.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out.push_back(static_cast<char>(cp));
      continue;
    }
    char mapped = replacement;
    // Any other code point maps back only when a kHigh entry holds it, giving byte 0x80 + index;
    // the rest, such as code points above 0xFF, become the replacement.
    for (int k = 0; k < 32; ++k) {
      if (kHigh[k] == cp) { mapped = static_cast<char>(0x80 + k); break; }
    }
    out.push_back(mapped);
  }
  return out;
}

std::string PathForMessage(std::string_view path) { return Utf8ToCp1252(path, '?'); }

}  // namespace qm
