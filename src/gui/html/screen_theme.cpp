#include "gui/html/screen_theme.h"

#include <QApplication>
#include <QColor>

namespace qm::gui {

namespace {

struct TScreenState {
  TThemeColorMap map;
  bool desktop_taken = false;
  QPalette desktop;
};

TScreenState& State() {
  static TScreenState state;
  return state;
}

}  // namespace

QColor PlainColor(TColor c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

bool IsDarkPalette(const QPalette& palette) {
  return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

const QPalette& DesktopPalette() {
  TScreenState& s = State();
  if (!s.desktop_taken) {
    s.desktop = QApplication::palette();
    s.desktop_taken = true;
  }
  return s.desktop;
}

QPalette ThemePalette(TTheme theme) {
  const TThemeColors& c = ThemeColors(theme);
  const QColor window = PlainColor(c.Window);
  const QColor button = PlainColor(c.Button);
  QPalette p(PlainColor(c.WindowText), button, button.lighter(130), button.darker(160), button.darker(130),
             PlainColor(c.Text), PlainColor(c.WindowText), PlainColor(c.Background), window);
  p.setColor(QPalette::ButtonText, PlainColor(c.WindowText));
  p.setColor(QPalette::AlternateBase, theme == TTheme::kDark ? window : QColor(0xF5, 0xF5, 0xF5));
  p.setColor(QPalette::ToolTipBase, PlainColor(theme == TTheme::kDark ? c.Window : 0x00DCFFFF));
  p.setColor(QPalette::ToolTipText, PlainColor(c.WindowText));
  p.setColor(QPalette::PlaceholderText, PlainColor(c.DisabledText));
  p.setColor(QPalette::Highlight, PlainColor(c.SelectedBackground));
  p.setColor(QPalette::HighlightedText, PlainColor(c.SelectedText));
  p.setColor(QPalette::Link, PlainColor(c.Link));
  p.setColor(QPalette::LinkVisited, PlainColor(c.VisitedLink));
  p.setColor(QPalette::BrightText, PlainColor(c.SearchKey));
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, role, PlainColor(c.DisabledText));
  }
  return p;
}

void ApplyScreenTheme(const TSettings& settings) {
  const QPalette& desktop = DesktopPalette();
  const TTheme theme = ShownTheme(settings.Theme, IsDarkPalette(desktop));
  State().map = TThemeColorMap(settings, theme);
  // The light theme on a light desktop is the desktop's own look.
  const QPalette palette = theme == TTheme::kLight && !IsDarkPalette(desktop) ? desktop : ThemePalette(theme);
  if (QApplication::palette() != palette) QApplication::setPalette(palette);
}

TTheme ScreenTheme() { return State().map.Theme(); }

const TThemeColorMap& ScreenColorMap() { return State().map; }

}  // namespace qm::gui
