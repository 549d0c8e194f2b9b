// The theme the screen shows: the application's palette and the colour map
// every THtmlView passes its pages' colours through (core/render/theme.h).
// Printing never goes through it: printed pages keep the settings' colours
// on white.
//
// The desktop's own palette is taken at the first ApplyScreenTheme, before
// the program changes it; "follow system" reads it, and the light theme
// keeps it when it is light (the program then looks as the desktop does).
#pragma once

#include <QIcon>
#include <QPalette>
#include <QStyle>

#include "core/render/theme.h"
#include "core/shell/settings.h"

namespace qm::gui {

// A red-green-blue colour (0x00BBGGRR) as a QColor, unmapped.
QColor PlainColor(TColor color);
// The red-green-blue value of a colour (its alpha dropped).
TColor ColorValue(const QColor& color);

// Whether a palette is dark: its window is darker than its window text.
bool IsDarkPalette(const QPalette& palette);

// The desktop's palette as it was before the program changed it.
const QPalette& DesktopPalette();

// The widget palette of a theme, from its colour table.
QPalette ThemePalette(TTheme theme);

// Shows settings.Theme: sets the application palette and the screen colour
// map for the settings' colours. The first call also wraps the application
// style so that check boxes (also those in lists) keep a visible outline on
// a dark palette. Call again after the colour settings
// changed; the caller redraws the panes.
void ApplyScreenTheme(const TSettings& settings);

// A standard icon of the style drawn in the application palette's button
// text colour, read each time it is painted: a glyph that stays visible on
// the light and the dark theme and follows a theme change at once.
QIcon ThemedStandardIcon(QStyle::StandardPixmap icon);

// The theme shown and its colour map (the light theme and a map that keeps
// every colour before the first ApplyScreenTheme).
TTheme ScreenTheme();
const TThemeColorMap& ScreenColorMap();

}  // namespace qm::gui
