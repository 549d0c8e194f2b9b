// Small linear-time string edits shared by the renderers and the export
// formatter. All work on single-byte (Windows-1252) strings; "blank" means a
// character with code 0x20 or below, the set the trimming functions remove.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// Replaces every occurrence of `from` (non-empty) with `to`, scanning left to
// right without rescanning inserted text. Returns the number of replacements.
size_t ReplaceAll(std::string* s, std::string_view from, std::string_view to);

// The same, with ASCII letters of `from` matched in either case.
size_t ReplaceAllIgnoreCase(std::string* s, std::string_view from, std::string_view to);

// Deletes every character that occurs in `chars`.
void EraseChars(std::string* s, std::string_view chars);

inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }
void TrimRight(std::string* s);
std::string_view Trim(std::string_view s);

inline bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Appends the decimal form of n.
inline void AppendInt(std::string* s, int64_t n) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  s->append(buf, r.ptr);
}
inline std::string IntText(int64_t n) {
  std::string s;
  AppendInt(&s, n);
  return s;
}

// Upper-case hexadecimal without leading zeros ("0" for 0).
std::string HexText(uint32_t n);

// Reads an integer the way link data and stored hexadecimal fields are
// written: "$" followed by hexadecimal digits, or an optionally signed
// decimal number; surrounding blanks are not allowed. False when s is not a
// number or does not fit 32 bits.
bool ParseLinkInt(std::string_view s, int32_t* value);

}  // namespace qm
