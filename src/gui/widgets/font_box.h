// Font picker combo boxes of the preferences: TFontNameBox lists the
// installed font families, TFontSizeBox the sizes 6 to 20 points (item k
// stands for size k + 6).
//
// Both keep a value they do not list (a font not installed on this machine,
// a size outside 6..20) as an extra item, so that loading a setting and
// reading it back never changes it. Names are Windows-1252 like the
// settings.
#pragma once

#include <QComboBox>
#include <string>

#include "core/shell/settings.h"

namespace qm::gui {

class TFontNameBox : public QComboBox {
  Q_OBJECT

 public:
  explicit TFontNameBox(QWidget* parent = nullptr);

  // Selects the family named exactly name, adding it when it is not
  // installed.
  void SetFontName(const std::string& name);
  std::string FontName() const;
};

class TFontSizeBox : public QComboBox {
  Q_OBJECT

 public:
  static constexpr int kMinSize = kMinFontSize;
  static constexpr int kMaxSize = kMaxFontSize;

  explicit TFontSizeBox(QWidget* parent = nullptr);

  void SetFontSize(int size);
  int FontSize() const;
};

}  // namespace qm::gui
