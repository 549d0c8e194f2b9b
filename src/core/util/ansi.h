// Single-byte Windows-1252 text, the encoding of every module format.
//
// The core keeps text in std::string as Windows-1252 bytes; it becomes
// Unicode only at the edges (display adapter, command-line output), through
// Cp1252ToUtf8 / Utf8ToCp1252.
//
// AnsiCompareText is THE case-insensitive, accent-aware order of the system:
// sorted word lists and entry titles are written in it and binary-searched
// with it. Writers and readers must both use this one function.
#pragma once

#include <string>
#include <string_view>

namespace qm {

char AnsiLowerChar(char c);
char AnsiUpperChar(char c);
std::string AnsiLowerCase(std::string_view s);
std::string AnsiUpperCase(std::string_view s);

// A letter of Windows-1252: A-Z, a-z and the accented and other letters of
// the upper half (Š, Œ, Ž, ß, À..ÿ without × and ÷, ...).
bool IsAnsiLetter(char c);

// Case-insensitive comparison in dictionary order: symbols before digits
// before letters, accented letters next to their base letter ("é" sorts with
// "e"). Strings that differ only in case compare equal; strings that differ
// only in accents are ordered by the accent so the order stays total.
// Returns <0, 0 or >0.
int AnsiCompareText(std::string_view a, std::string_view b);
inline bool AnsiSameText(std::string_view a, std::string_view b) {
  return AnsiCompareText(a, b) == 0;
}

// Exact, case-sensitive comparison of the bytes (the order of a plain
// std::string compare, with bytes unsigned).
int AnsiCompareStr(std::string_view a, std::string_view b);

// Windows-1252 bytes to UTF-8. The five unassigned bytes map to the C1
// control characters of the same value.
std::string Cp1252ToUtf8(std::string_view s);

// UTF-8 to Windows-1252. Characters the code page lacks (and invalid UTF-8)
// become `replacement`.
std::string Utf8ToCp1252(std::string_view s, char replacement = '?');

// A file name or path as it goes into a message. Paths come from the file
// system as UTF-8 bytes, messages are Windows-1252: the path in the code
// page, with '?' for what it cannot hold (and for bytes that are not UTF-8).
std::string PathForMessage(std::string_view path);

// The Unicode code point of one Windows-1252 byte.
char32_t Cp1252ToCodePoint(char c);

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string* out, char32_t cp);

}  // namespace qm
