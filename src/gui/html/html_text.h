// Text conversions between the program's Windows-1252 HTML and the Unicode
// the display widget works in.
//
// PrepareHtmlForDisplay turns one generated fragment into the QString the
// widget loads:
//   - the page is first tamed (core/render/display_markup.h): only the kept
//     markup is interpreted, nesting and line length are bounded;
//   - every byte becomes its Windows-1252 code point; the five unassigned
//     bytes become the C1 controls of the same value, so link targets come
//     back byte for byte through DisplayToAnsi;
//   - colour attributes ("color", "bgcolor") written as six hexadecimal
//     digits without "#" get the "#" (the widget draws them black otherwise);
//     with a colour map, each such colour (with or without "#") becomes the
//     colour the map shows for it (the screen theme, gui/html/screen_theme.h);
//   - "color" and "face" attributes on a link (<a>), which the widget does
//     not read, become the link's one style "color:#rrggbb; font-family:
//     'face'", the colour mapped as above and the face as below, so that a
//     link carrying them shows as a link around a <font> with them did;
//   - text inside <font face="Symbol"> and <font face="Basic Hebrew"> (or a
//     link with such a face) is stored in those legacy fonts' encodings and
//     becomes Unicode Greek and Hebrew through the core's mapping
//     (core/render/legacy_fonts.h); both faces are replaced by an installed
//     family that has the script. Tags and character entities inside such
//     runs are left alone. A link ends where the next one starts.
// Only the listed rewrites happen; the kept HTML is otherwise passed
// unchanged.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace qm {
class TThemeColorMap;
}

namespace qm::gui {

// The family names put in place of the two legacy script faces.
struct TScriptFonts {
  QString greek;
  QString hebrew;
};

// Families of the installed fonts that cover Greek and Hebrew (the first one
// the font database lists for the script, DejaVu Sans preferred when
// present). Computed once.
const TScriptFonts& InstalledScriptFonts();

// colors: the theme's colour map, or null to keep the page's colours (print).
QString PrepareHtmlForDisplay(std::string_view html, const TScriptFonts& fonts,
                              const TThemeColorMap* colors = nullptr);

// Windows-1252 bytes to Unicode and back; lossless for all 256 bytes.
QString AnsiToDisplay(std::string_view text);
// Characters outside Windows-1252 become '?'. Paragraph and line separators
// of selections become line feeds and no-break spaces plain spaces.
std::string DisplayToAnsi(const QString& text);
// The exact inverse of AnsiToDisplay (link targets).
std::string DisplayToAnsiLossless(const QString& text);

// The editor's text and the editable form of stored text (core/render/
// editable_text.h). A Hebrew run (0x01 ... 0x08) or Greek run (0x02 ...
// 0x08) of the editable form shows as Unicode Hebrew or Greek letters
// without its control codes; every other byte as in AnsiToDisplay.
QString EditableToDisplay(std::string_view editable);

// Back to the editable form. Hebrew and Greek letters become runs in the
// stored encodings: a run takes a word of the script and any further words
// of the same script separated from it only by blanks and punctuation.
// Paragraph and line separators become line feeds, no-break spaces stay
// 0xA0. Any other character must be one of Windows-1252; when one is not,
// returns false with *refused set to the first such character and leaves
// *editable unspecified.
bool DisplayToEditable(const QString& text, std::string* editable, QString* refused);

}  // namespace qm::gui
