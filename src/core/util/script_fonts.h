// Hebrew and Greek text inside the single-byte formats.
//
// Module files hold Windows-1252 text, which has no Hebrew or Greek letters.
// Words in those scripts are therefore stored in the 8-bit encoding of the
// font that shows them:
//
//   Greek  - the classic Symbol font layout: each Greek letter is stored as
//            the Latin letter in its place (a α, b β, g γ, d δ, e ε, z ζ,
//            h η, q θ, i ι, k κ, l λ, m μ, n ν, x ξ, o ο, p π, r ρ, s σ,
//            V ς, t τ, u υ, f φ, c χ, y ψ, w ω; capitals likewise: A Α ...
//            Q Θ ... C Χ, Y Ψ, W Ω, F Φ, X Ξ, H Η). Accents and breathings
//            follow their letter as bytes that Windows-1252 leaves
//            unassigned and the font has no glyph for: 0x90 smooth, 0x9D
//            rough breathing, 0x8F diaeresis, 0x81 acute (a grave is
//            stored as acute, as in monotonic Greek), 0x8D circumflex, in
//            that order ("lo\x81goV" λόγος). The iota subscript is not
//            stored. Digits, blanks and ASCII punctuation stand for
//            themselves.
//   Hebrew - Windows-1255 (letters 0xE0..0xFA, vowel points 0xC0..0xD2,
//            maqaf 0xCE, sof pasuq 0xD3), in logical (reading) order;
//            cantillation marks are not stored. Bytes below 0x80 stand for
//            themselves.
//
// Where such text appears:
//   - "stgdat.qm4": the word of every Hebrew number (Windows-1255) and of
//     every Greek number (Symbol layout);
//   - book and commentary text: a run between control code 0x01 and the
//     terminator 0x08 is Hebrew, a run between 0x02 and 0x08 is Greek;
//   - Bible verse text: Hebrew runs (0x01 ... 0x08) only, such as the
//     letters heading the stanzas of an acrostic psalm (0x02 and 0x03 are
//     Strong's codes there). Runs hold letters of another script, not
//     words of the text: the word index and searches pass over them.
//
// The converter writes these encodings with the *ToSymbol / *ToCp1255
// functions; displays and terminal output turn them back into Unicode with
// SymbolGreekToUtf8 / Cp1255HebrewToUtf8.
#pragma once

#include <string>
#include <string_view>

namespace qm {

// Greek letters (basic and extended Greek blocks, any accents) and the
// combining marks used with them.
bool IsGreekCodePoint(char32_t cp);
// Hebrew letters, points and marks (U+0591..U+05F4, U+FB1D..U+FB4F).
bool IsHebrewCodePoint(char32_t cp);

// The unaccented lowercase or uppercase base letter of a Greek code point
// (U+03B1 for "ά", U+0391 for "Ἄ"), 0 for a mark that stands alone
// (accent, breathing). *rough is set when the letter carries a rough
// breathing. Returns the code point unchanged when it is not Greek.
char32_t GreekBaseLetter(char32_t cp, bool* rough = nullptr);

// Appends the Symbol-layout bytes of a Greek code point: the letter and its
// mark bytes; a combining mark adds its byte after a letter just written.
// Returns false, appending nothing, for a code point that is not Greek.
bool AppendGreekAsSymbol(std::string* out, char32_t cp);

// Appends the Windows-1255 byte of a Hebrew code point (nothing for marks
// the code page lacks, such as cantillation). Returns false, appending
// nothing, for a code point that is not Hebrew.
bool AppendHebrewAsCp1255(std::string* out, char32_t cp);

// Back to Unicode (UTF-8). A Greek letter and its mark bytes become the
// precomposed letter where Unicode has one, else the letter and combining
// marks. Bytes without a meaning in the script are kept as the
// Windows-1252 character of the same value.
std::string SymbolGreekToUtf8(std::string_view symbol_text);
std::string Cp1255HebrewToUtf8(std::string_view cp1255_text);

// Plain text as copied and exported: Windows-1252, except that a run from
// byte 0x01 to the terminator 0x08 is Hebrew (Windows-1255) and a run from
// 0x02 to 0x08 is Greek (Symbol layout), the same font runs the stored book
// and commentary text uses. Returns UTF-8 with the run codes removed; a run
// without its terminator goes to the end of the text, a stray terminator is
// dropped.
std::string ScriptRunsToUtf8(std::string_view text);

// The position just past the font run that opens at text[start] (a run code
// 0x01 or 0x02): after its terminator 0x08, or text.size() when the run has
// none.
size_t FontRunEnd(std::string_view text, size_t start);

}  // namespace qm
