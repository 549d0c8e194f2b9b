/*
 * Holds the light and dark color sets, picks which one to show from the user's choice and the
 * desktop setting, and computes luminance and contrast between colors. TThemeColorMap compares the
 * settings' link, footnote and search-key colors with a default TSettings and maps each one still
 * at its default to the shown theme's color, so Map leaves user-chosen colors as they are.
 */
#include "core/render/theme.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

// Red sits in the low byte, then green, then blue, the layout RelativeLuminance unpacks; e.g.
// Rgb(0x00, 0x80, 0x00) gives 0x008000.
constexpr TColor Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

const TThemeColors kLight = {
    .Background = Rgb(0xFF, 0xFF, 0xFF),
    .Text = Rgb(0x00, 0x00, 0x00),
    .VerseLabel = Rgb(0x00, 0x00, 0x00),
    .SmallText = Rgb(0x00, 0x00, 0x00),
    .Link = Rgb(0x00, 0x00, 0xFF),
    .VisitedLink = Rgb(0x55, 0x1A, 0x8B),
    .StrongsLink = Rgb(0x00, 0x80, 0x00),
    .CommentLink = Rgb(0x00, 0x80, 0x80),
    .DictLink = Rgb(0x70, 0x70, 0x00),
    .Footnote = Rgb(0x80, 0x00, 0x80),
    .SearchKey = Rgb(0xCC, 0x00, 0x00),
    .SelectedText = Rgb(0xFF, 0xFF, 0xFF),
    .SelectedBackground = Rgb(0x1C, 0x5F, 0xA8),
    .Window = Rgb(0xEF, 0xEF, 0xEF),
    .WindowText = Rgb(0x00, 0x00, 0x00),
    .Button = Rgb(0xEF, 0xEF, 0xEF),
    .DisabledText = Rgb(0x6E, 0x6E, 0x6E),
};

const TThemeColors kDark = {
    .Background = Rgb(0x1E, 0x1F, 0x22),
    .Text = Rgb(0xE6, 0xE6, 0xE6),
    .VerseLabel = Rgb(0xE6, 0xE6, 0xE6),
    .SmallText = Rgb(0xC8, 0xC8, 0xC8),
    .Link = Rgb(0x8A, 0xB4, 0xF8),
    .VisitedLink = Rgb(0xC5, 0x8A, 0xF9),
    .StrongsLink = Rgb(0x81, 0xC9, 0x95),
    .CommentLink = Rgb(0x5E, 0xC8, 0xC8),
    .DictLink = Rgb(0xD9, 0xC2, 0x6A),
    .Footnote = Rgb(0xE0, 0x9A, 0xE0),
    .SearchKey = Rgb(0xFF, 0x80, 0x80),
    .SelectedText = Rgb(0xFF, 0xFF, 0xFF),
    .SelectedBackground = Rgb(0x2A, 0x5D, 0x9F),
    .Window = Rgb(0x2B, 0x2D, 0x30),
    .WindowText = Rgb(0xE6, 0xE6, 0xE6),
    .Button = Rgb(0x3A, 0x3D, 0x41),
    .DisabledText = Rgb(0x8C, 0x8C, 0x8C),
};

// Converts an 8-bit sRGB channel to linear light; e.g. 0 gives 0 and 255 gives 1.
double Linear(uint32_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

// Follow-system on a light desktop, and any unknown choice, give light.
TTheme ShownTheme(int32_t choice, bool desktop_dark) {
  if (choice == kThemeDark) return TTheme::kDark;
  if (choice == kThemeFollowSystem && desktop_dark) return TTheme::kDark;
  return TTheme::kLight;
}

const TThemeColors& ThemeColors(TTheme theme) { return theme == TTheme::kDark ? kDark : kLight; }

double RelativeLuminance(TColor color) {
  return 0.2126 * Linear(color & 0xFF) + 0.7152 * Linear((color >> 8) & 0xFF) + 0.0722 * Linear((color >> 16) & 0xFF);
}

// Argument order does not matter; e.g. white against black gives (1 + 0.05) / (0 + 0.05) = 21.
double ContrastRatio(TColor a, TColor b) {
  const double la = RelativeLuminance(a);
  const double lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TThemeColorMap::TThemeColorMap(const TSettings& settings, TTheme theme) : theme_(theme) {
  const TSettings defaults;
  const TThemeColors& shown = ThemeColors(theme);
  // Both Bible views add the same four kinds of color; a default shared by both is mapped once.
  for (auto view : {&TSettings::BibleView, &TSettings::VerseListView}) {
    const TPropertiesBibleView& v = settings.*view;
    const TPropertiesBibleView& d = defaults.*view;
    Add(v.FootnotesColor, d.FootnotesColor, shown.Footnote);
    Add(v.StrongsLinkColor, d.StrongsLinkColor, shown.StrongsLink);
    Add(v.CommentLinkColor, d.CommentLinkColor, shown.CommentLink);
    Add(v.DictLinkColor, d.DictLinkColor, shown.DictLink);
  }
  for (auto view : {&TSettings::DictView, &TSettings::CommentView}) {
    Add((settings.*view).LinkColor, (defaults.*view).LinkColor, shown.Link);
  }
  Add(settings.KeyHiLightColor, defaults.KeyHiLightColor, shown.SearchKey);
}

// A color the user changed, or one already equal to the theme's, gets no entry; for a repeated
// default the first mapping wins.
void TThemeColorMap::Add(TColor value, TColor default_value, TColor shown) {
  if (value != default_value || value == shown) return;
  for (const auto& p : pairs_) {
    if (p.first == value) return;
  }
  pairs_.emplace_back(value, shown);
}

// Linear search; a color with no entry comes back unchanged.
TColor TThemeColorMap::Map(TColor color) const {
  for (const auto& p : pairs_) {
    if (p.first == color) return p.second;
  }
  return color;
}

}  // namespace qm
