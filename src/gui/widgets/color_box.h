// TColorBox: a colour picker combo box over colour values of the settings
// (0x00BBGGRR, or 0x80000000 + n for system colour n).
//
// The list offers, in this order: "Default" (the setting's own default,
// given with SetDefaultColor), the sixteen basic colours, the system window
// background and window text colours, the custom colour when one is in use,
// and "Custom..." which opens the platform's colour dialog. Each item shows
// a swatch of its colour.
//
// A value that is none of the listed colours is shown as the custom item, so
// that loading a setting into the box and reading it back never changes the
// setting. Color() is always a valid colour value; "Custom..." itself is
// never the current item once the colour dialog has closed.
#pragma once

#include <QComboBox>
#include <QIcon>
#include <cstdint>
#include <functional>

namespace qm::gui {

class TColorBox : public QComboBox {
  Q_OBJECT

 public:
  explicit TColorBox(QWidget* parent = nullptr);

  // The colour of the first item, "Default".
  void SetDefaultColor(uint32_t color);
  uint32_t DefaultColor() const;

  // Selects color: the first item holding it, else the custom item (made or
  // updated as needed).
  void SetColor(uint32_t color);
  uint32_t Color() const;

  // The colour dialog behind "Custom...": returns false when cancelled.
  // Replaceable so that tests can answer it.
  std::function<bool(uint32_t current, uint32_t* chosen)> custom_dialog;

 Q_SIGNALS:
  // The user picked a colour (also after "Custom...").
  void ColorPicked(uint32_t color);

 private:
  void OnActivated(int index);
  int CustomItem() const;    // -1 when there is none
  int CustomCommand() const;  // the "Custom..." item
  void SetItemColor(int index, uint32_t color);

  int last_index_ = 0;
};

// The swatch of a colour value as shown in the box (system colours resolved
// by the application palette).
QIcon ColorSwatch(uint32_t color);

}  // namespace qm::gui
