// Text conversions between the program's Windows-1252 HTML and the Unicode
// the display widget works in.
//
// PrepareHtmlForDisplay turns one generated fragment into the QString the
// widget loads:
//   - every byte becomes its Windows-1252 code point; the five unassigned
//     bytes become the C1 controls of the same value, so link targets come
//     back byte for byte through DisplayToAnsi;
//   - colour attributes ("color", "bgcolor") written as six hexadecimal
//     digits without "#" get the "#" (the widget draws them black otherwise);
//   - text inside <font face="Symbol"> and <font face="Basic Hebrew"> is
//     stored in those legacy fonts' encodings and becomes Unicode Greek and
//     Hebrew through the core's mapping (core/render/legacy_fonts.h); both
//     faces are replaced by an installed family that has the script. Tags
//     and character entities inside such runs are left alone.
// Only the listed rewrites happen; the HTML is otherwise passed unchanged.
#pragma once

#include <QString>
#include <string>
#include <string_view>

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

QString PrepareHtmlForDisplay(std::string_view html, const TScriptFonts& fonts);

// Windows-1252 bytes to Unicode and back; lossless for all 256 bytes.
QString AnsiToDisplay(std::string_view text);
// Characters outside Windows-1252 become '?'. Paragraph and line separators
// of selections become line feeds and no-break spaces plain spaces.
std::string DisplayToAnsi(const QString& text);
// The exact inverse of AnsiToDisplay (link targets).
std::string DisplayToAnsiLossless(const QString& text);

}  // namespace qm::gui
