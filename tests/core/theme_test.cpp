#include "core/render/theme.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(ThemeTest, ContrastRatioMatchesKnownValues) {
  EXPECT_NEAR(ContrastRatio(0x000000, 0xFFFFFF), 21.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(0xFFFFFF, 0x000000), 21.0, 1e-9);  // order does not matter
  EXPECT_NEAR(ContrastRatio(0x808080, 0x808080), 1.0, 1e-9);
  // Pure red (0x0000FF is red in the settings' byte order) on white: 4.0.
  EXPECT_NEAR(ContrastRatio(0x0000FF, 0xFFFFFF), 4.0, 0.01);
  // Pure blue on white: 8.59.
  EXPECT_NEAR(ContrastRatio(0xFF0000, 0xFFFFFF), 8.59, 0.01);
}

// Every text colour of both themes is readable on its background.
TEST(ThemeTest, EveryTextColourHasContrastOnItsBackground) {
  struct Role {
    const char* name;
    TColor TThemeColors::*fg;
    TColor TThemeColors::*bg;
  };
  const Role roles[] = {
      {"text", &TThemeColors::Text, &TThemeColors::Background},
      {"verse label", &TThemeColors::VerseLabel, &TThemeColors::Background},
      {"small text", &TThemeColors::SmallText, &TThemeColors::Background},
      {"link", &TThemeColors::Link, &TThemeColors::Background},
      {"visited link", &TThemeColors::VisitedLink, &TThemeColors::Background},
      {"Strong's link", &TThemeColors::StrongsLink, &TThemeColors::Background},
      {"commentary link", &TThemeColors::CommentLink, &TThemeColors::Background},
      {"book link", &TThemeColors::DictLink, &TThemeColors::Background},
      {"footnote", &TThemeColors::Footnote, &TThemeColors::Background},
      {"search key", &TThemeColors::SearchKey, &TThemeColors::Background},
      {"selected verse", &TThemeColors::SelectedText, &TThemeColors::SelectedBackground},
      {"window text", &TThemeColors::WindowText, &TThemeColors::Window},
      {"button text", &TThemeColors::WindowText, &TThemeColors::Button},
  };
  for (TTheme theme : {TTheme::kLight, TTheme::kDark}) {
    const TThemeColors& c = ThemeColors(theme);
    for (const Role& r : roles) {
      SCOPED_TRACE(std::string(theme == TTheme::kDark ? "dark " : "light ") + r.name);
      EXPECT_EQ(c.*r.fg & 0xFF000000u, 0u);
      EXPECT_GE(ContrastRatio(c.*r.fg, c.*r.bg), 4.5);
    }
  }
  EXPECT_LT(RelativeLuminance(ThemeColors(TTheme::kDark).Background), 0.05);
  EXPECT_GT(RelativeLuminance(ThemeColors(TTheme::kLight).Background), 0.9);
}

TEST(ThemeTest, ShownThemeFollowsTheDesktopOnlyWhenAsked) {
  EXPECT_EQ(ShownTheme(kThemeLight, true), TTheme::kLight);
  EXPECT_EQ(ShownTheme(kThemeDark, false), TTheme::kDark);
  EXPECT_EQ(ShownTheme(kThemeFollowSystem, false), TTheme::kLight);
  EXPECT_EQ(ShownTheme(kThemeFollowSystem, true), TTheme::kDark);
  EXPECT_EQ(ShownTheme(7, true), TTheme::kLight);
}

TEST(ThemeTest, DefaultColoursFollowTheThemeAndChosenColoursWin) {
  TSettings s;
  const TSettings defaults;
  const TThemeColors& dark = ThemeColors(TTheme::kDark);
  const TThemeColorMap map(s, TTheme::kDark);
  EXPECT_EQ(map.Map(defaults.BibleView.FootnotesColor), dark.Footnote);
  EXPECT_EQ(map.Map(defaults.BibleView.StrongsLinkColor), dark.StrongsLink);
  EXPECT_EQ(map.Map(defaults.BibleView.CommentLinkColor), dark.CommentLink);
  EXPECT_EQ(map.Map(defaults.BibleView.DictLinkColor), dark.DictLink);
  EXPECT_EQ(map.Map(defaults.DictView.LinkColor), dark.Link);
  EXPECT_EQ(map.Map(defaults.KeyHiLightColor), dark.SearchKey);
  // System colours follow the palette; other colours stay.
  EXPECT_EQ(map.Map(kColorWindow), kColorWindow);
  EXPECT_EQ(map.Map(0x00123456), 0x00123456u);

  // A colour the user chose is shown as chosen; the other settings still
  // follow the theme.
  s.BibleView.StrongsLinkColor = 0x0000D7FF;  // gold
  s.VerseListView.StrongsLinkColor = 0x0000D7FF;
  s.KeyHiLightColor = 0x00FFFF00;  // aqua
  const TThemeColorMap chosen(s, TTheme::kDark);
  EXPECT_EQ(chosen.Map(0x0000D7FF), 0x0000D7FFu);
  EXPECT_EQ(chosen.Map(0x00FFFF00), 0x00FFFF00u);
  EXPECT_EQ(chosen.Map(defaults.BibleView.StrongsLinkColor), defaults.BibleView.StrongsLinkColor);
  EXPECT_EQ(chosen.Map(defaults.BibleView.FootnotesColor), dark.Footnote);

  // The light theme keeps the defaults that read well on white and darkens
  // the two that do not; the empty map changes nothing.
  const TThemeColorMap light(TSettings{}, TTheme::kLight);
  EXPECT_EQ(light.Map(defaults.BibleView.FootnotesColor), defaults.BibleView.FootnotesColor);
  EXPECT_EQ(light.Map(defaults.KeyHiLightColor), ThemeColors(TTheme::kLight).SearchKey);
  EXPECT_EQ(TThemeColorMap().Map(defaults.KeyHiLightColor), defaults.KeyHiLightColor);
}

}  // namespace
}  // namespace qm
