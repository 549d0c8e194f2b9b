// Colour themes of the display: the colour tables of the light and dark
// themes, the contrast measure they are held to, and the colour map that
// shows a page written with the settings' colours in a theme.
//
// Pages are always built with the colours of the settings (so copies,
// exports and printouts keep them); the display adapter passes every colour
// of a page through the theme's TThemeColorMap before it is shown.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/shell/settings.h"

namespace qm {

// The theme a user chose (TSettings::Theme).
inline constexpr int32_t kThemeLight = 0;
inline constexpr int32_t kThemeDark = 1;
inline constexpr int32_t kThemeFollowSystem = 2;

enum class TTheme { kLight, kDark };

// The theme shown for a choice: "follow system" is dark exactly when the
// desktop's palette is dark. Unknown choices show the light theme.
TTheme ShownTheme(int32_t choice, bool desktop_dark);

// Every text colour of the displays and the background they are read on.
// Plain red-green-blue values (0x00BBGGRR), never system colours.
struct TThemeColors {
  TColor Background;
  TColor Text;
  TColor VerseLabel;
  TColor SmallText;           // page navigation, notes column
  TColor Link;                // links of book and commentary entries
  TColor VisitedLink;
  TColor StrongsLink;
  TColor CommentLink;
  TColor DictLink;
  TColor Footnote;
  TColor SearchKey;           // highlighted search words
  TColor SelectedText;        // a selected verse label, on SelectedBackground
  TColor SelectedBackground;
  // Widgets other than the text displays.
  TColor Window;
  TColor WindowText;
  TColor Button;
  TColor DisabledText;
};

// The colour table of a theme. The light table holds the settings'
// defaults, except that the search key red and the book link olive are
// darkened enough to be read on white.
const TThemeColors& ThemeColors(TTheme theme);

// Relative luminance (0 black .. 1 white) of a red-green-blue colour, and
// the contrast ratio of two colours (1 .. 21), as the accessibility
// guidelines for web content define them.
double RelativeLuminance(TColor color);
double ContrastRatio(TColor a, TColor b);

// The colours a page shows in a theme. A colour setting left at its default
// follows the theme: wherever the page carries that default, the theme's
// colour of the same role is shown. A colour the user chose in Preferences
// is shown as chosen, in every theme. System colours are not mapped (they
// follow the palette, which the theme sets). The default-constructed map
// changes nothing.
class TThemeColorMap {
 public:
  TThemeColorMap() = default;
  TThemeColorMap(const TSettings& settings, TTheme theme);

  TColor Map(TColor color) const;
  TTheme Theme() const { return theme_; }

 private:
  void Add(TColor value, TColor default_value, TColor shown);

  TTheme theme_ = TTheme::kLight;
  std::vector<std::pair<TColor, TColor>> pairs_;  // page colour -> shown colour
};

}  // namespace qm
