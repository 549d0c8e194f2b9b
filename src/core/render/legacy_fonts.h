// Hebrew and Greek runs in generated HTML, and how a display edge turns
// them into Unicode.
//
// Hebrew and Greek words stay in their single-byte font encodings inside
// the core (Greek: Symbol font layout; Hebrew: Windows-1255; the byte
// mappings live in util/script_fonts.h). The renderers mark every such run
// with a font face, and the face is what identifies the script:
//   - Strong's words of exported verses: <font face=HebrewFontName ...> /
//     <font face=GreekFontName ...> (settings; by default "Basic Hebrew"
//     and "Symbol"); of shown Bible text: the link itself carries the face,
//     <a href=... face=... color=...> (the GUI display adapter reads it);
//   - font runs of book and commentary text (codes 0x01 and 0x02):
//     <font face="Basic Hebrew" size=+1> and <font face="Symbol" size=+1>.
// A display edge (GUI, command line) converts the Windows-1252 document to
// UTF-8 with HtmlToUtf8WithLegacyFonts, so no legacy font has to be
// installed. Assumed: the configured faces name only these two encodings;
// any other face is ordinary Windows-1252 text.
#pragma once

#include <string>
#include <string_view>

namespace qm {

enum class TLegacyFont { kNone, kHebrew, kGreek };

inline constexpr char kResourceHebrewFace[] = "Basic Hebrew";
inline constexpr char kResourceGreekFace[] = "Symbol";

// Replaces each Hebrew font run of Bible verse text (0x01 ... 0x08, see
// util/script_fonts.h) with the same run inside <font face="Basic Hebrew"
// size=+1> ... </font>, as the resource renderer shows it. A run without its
// terminator is closed at the end of the text.
void MarkHebrewRuns(std::string* text);

// The script a face name stands for, compared ignoring ASCII case.
// hebrew_face / greek_face are the faces configured for Strong's words; the
// fixed resource faces are always recognised.
TLegacyFont LegacyFontForFace(std::string_view face, std::string_view hebrew_face = kResourceHebrewFace,
                              std::string_view greek_face = kResourceGreekFace);

// A run of legacy bytes as UTF-8 (kNone: Windows-1252).
std::string LegacyFontToUtf8(TLegacyFont font, std::string_view bytes);

// Converts a generated HTML document (Windows-1252) to UTF-8. Text inside a
// <font> element whose face is a legacy font converts through that font;
// tags, entities and all other text through Windows-1252. A <font> without
// a face attribute inherits the script of the element around it.
std::string HtmlToUtf8WithLegacyFonts(std::string_view html, std::string_view hebrew_face = kResourceHebrewFace,
                                      std::string_view greek_face = kResourceGreekFace);

}  // namespace qm
