/*
 * Keeps one process-wide state, the screen colour map and a copy of the desktop palette, and
 * builds the application's look from it. ApplyScreenTheme copies the desktop palette before
 * changing anything, wraps the current style in TThemeStyle once, picks the shown theme from the
 * settings and the desktop's darkness, stores that theme's colour map and then sets the
 * application palette. ThemePalette maps a theme's colour table onto palette roles.
 * ThemedStandardIcon returns icons whose glyph is refilled with the palette's button text at every
 * paint, so they follow a palette change without being rebuilt.
 */
#include "gui/html/screen_theme.h"

#include <QApplication>
#include <QColor>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleOption>

namespace qm::gui {

namespace {

struct TScreenState {
  TThemeColorMap map;
  // Set once the desktop palette has been copied, so the copy is never overwritten by the
  // program's own palette.
  bool desktop_taken = false;
  QPalette desktop;
};

// A function-local static, built on first use; before any ApplyScreenTheme the map is
// default-constructed.
TScreenState& State() {
  static TScreenState state;
  return state;
}

// The base style (Fusion) outlines a check box in a darker shade of the
// window colour, which all but vanishes on a dark window or list. Where that
// outline lacks contrast against the box's background, the box gets one
// halfway between the text and the background colour.
class TThemeStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element != PE_IndicatorCheckBox && element != PE_IndicatorItemViewItemCheck) return;
    // Only Fusion is adjusted, matched by name without regard to case; any other base style draws
    // unchanged.
    if (baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) return;
    const QColor base = option->palette.color(QPalette::Base);
    // Stands in for Fusion's own outline as the window colour darkened by a factor of 1.4; a
    // contrast ratio of at least 3.0 against the base leaves it alone.
    const QColor own = option->palette.color(QPalette::Window).darker(140);
    if (ContrastRatio(ColorValue(own), ColorValue(base)) >= 3.0) return;
    const QColor text = option->palette.color(QPalette::Text);
    // Per channel the mean of text and base, e.g. white text on a black base gives 127, 127, 127.
    const QColor outline((text.red() + base.red()) / 2, (text.green() + base.green()) / 2,
                         (text.blue() + base.blue()) / 2);
    painter->save();
    // Without antialiasing the one-pixel pen lands on whole pixels; shrinking the rect by one
    // keeps the outline inside option->rect, since a drawn rectangle reaches one pixel further
    // right and down.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(outline);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
  }
};

// The style's icon as a mask, filled with the palette's button text.
class TThemedIconEngine : public QIconEngine {
 public:
  explicit TThemedIconEngine(QStyle::StandardPixmap icon) : icon_(icon) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    // Renders at the device's pixel ratio so the glyph stays sharp on high-DPI screens; 1.0 when
    // the painter has no device.
    const qreal scale = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    // The glyph is always fetched in Normal mode; the icon mode only chooses the fill colour
    // below.
    QPixmap glyph = QApplication::style()->standardIcon(icon_).pixmap(rect.size(), scale, QIcon::Normal, state);
    {
      QPainter fill(&glyph);
      // SourceIn keeps the glyph's alpha and replaces its colours, so only the glyph's shape shows
      // in the fill colour.
      fill.setCompositionMode(QPainter::CompositionMode_SourceIn);
      const QPalette::ColorGroup group = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
      fill.fillRect(glyph.rect(), QApplication::palette().color(group, QPalette::ButtonText));
    }
    painter->drawPixmap(rect, glyph);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap out(size);
    // Starts transparent so that whatever the glyph does not cover stays clear.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    paint(&painter, out.rect(), mode, state);
    return out;
  }

  QIconEngine* clone() const override { return new TThemedIconEngine(icon_); }

 private:
  QStyle::StandardPixmap icon_;
};

}  // namespace

QColor PlainColor(TColor c) {
  // The low byte is red: 0x0000FF80 gives red 0x80, green 0xFF and blue 0.
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

TColor ColorValue(const QColor& c) {
  return static_cast<TColor>(c.red()) | (static_cast<TColor>(c.green()) << 8) | (static_cast<TColor>(c.blue()) << 16);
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
  // QPalette's constructor order is window text, button, light, dark, mid, text, bright text,
  // base, window; bright text is set again below.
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
  // BrightText carries the search-key colour.
  p.setColor(QPalette::BrightText, PlainColor(c.SearchKey));
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, role, PlainColor(c.DisabledText));
  }
  return p;
}

void ApplyScreenTheme(const TSettings& settings) {
  const QPalette& desktop = DesktopPalette();
  if (dynamic_cast<TThemeStyle*>(QApplication::style()) == nullptr) {
    // The proxy takes the current style over; the application keeps the
    // palette set below.
    QApplication::setStyle(new TThemeStyle(QApplication::style()));
  }
  const TTheme theme = ShownTheme(settings.Theme, IsDarkPalette(desktop));
  State().map = TThemeColorMap(settings, theme);
  // The light theme on a light desktop is the desktop's own look.
  const QPalette palette = theme == TTheme::kLight && !IsDarkPalette(desktop) ? desktop : ThemePalette(theme);
  // Skips setPalette when nothing changed, so a repeated call does not reset every widget's
  // palette.
  if (QApplication::palette() != palette) QApplication::setPalette(palette);
}

QIcon ThemedStandardIcon(QStyle::StandardPixmap icon) { return QIcon(new TThemedIconEngine(icon)); }

TTheme ScreenTheme() { return State().map.Theme(); }

const TThemeColorMap& ScreenColorMap() { return State().map; }

}  // namespace qm::gui
