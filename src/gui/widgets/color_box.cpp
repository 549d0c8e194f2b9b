/*
 * A combo box of colour values: each item holds its value and its kind in item data roles,
 * SetColor and Color map between values and items, and OnActivated turns the user's pick into
 * ColorPicked. The "Custom..." command is always the last item, and a custom item, once made, sits
 * just before it. last_index_ keeps the last item chosen that has a colour, so Color() and a
 * cancelled dialog fall back to it.
 */
#include "gui/widgets/color_box.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

#include "gui/html/html_view.h"
#include "gui/html/screen_theme.h"

namespace qm::gui {

namespace {

// What an item is; kept in the item's data beside its colour.
enum ItemKind { kListed = 0, kCustom = 1, kCommand = 2 };
// Item data roles: the colour value, stored as a uint32 and read back with toUInt, and the
// ItemKind.
constexpr int kColorRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;

struct NamedColor {
  const char* name;
  uint32_t value;  // 0x00BBGGRR
};

constexpr NamedColor kBasicColors[] = {
    {"Black", 0x000000},   {"Maroon", 0x000080}, {"Green", 0x008000},   {"Olive", 0x008080},
    {"Navy", 0x800000},    {"Purple", 0x800080}, {"Teal", 0x808000},    {"Gray", 0x808080},
    {"Silver", 0xC0C0C0},  {"Red", 0x0000FF},    {"Lime", 0x00FF00},    {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},    {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},   {"White", 0xFFFFFF},
    {"Window", 0x80000005}, {"Window Text", 0x80000008},
};

QString CustomText(uint32_t color) {
  const QColor c = SettingsColor(color);
  return QStringLiteral("Custom (%1)").arg(c.name(QColor::HexRgb).toUpper());
}

}  // namespace

QIcon ColorSwatch(uint32_t color) {
  // The outline is drawn to width - 1 and height - 1 so that the one-pixel pen stays inside the
  // 20x14 pixmap.
  QPixmap pixmap(20, 14);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QColor(Qt::black));
  painter.setBrush(SettingsColor(color));
  painter.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
  return QIcon(pixmap);
}

TColorBox::TColorBox(QWidget* parent) : QComboBox(parent) {
  // The dialog starts at the current colour; an invalid QColor from it means it was cancelled, and
  // then chosen is left unchanged.
  custom_dialog = [this](uint32_t current, uint32_t* chosen) {
    const QColor c = QColorDialog::getColor(SettingsColor(current), this);
    if (!c.isValid()) return false;
    *chosen = ColorValue(c);
    return true;
  };
  addItem(QStringLiteral("Default"));
  setItemData(0, kListed, kKindRole);
  // Default starts with the same value as the "Window" entry until SetDefaultColor replaces it.
  SetItemColor(0, 0x80000005);
  for (const NamedColor& named : kBasicColors) {
    addItem(QString::fromLatin1(named.name));
    setItemData(count() - 1, kListed, kKindRole);
    SetItemColor(count() - 1, named.value);
  }
  addItem(QStringLiteral("Custom..."));
  setItemData(count() - 1, kCommand, kKindRole);
  setCurrentIndex(0);
  // Index -1 and the command item are never remembered, so last_index_ always names an item that
  // has a colour.
  connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0 && index != CustomCommand()) last_index_ = index;
  });
  connect(this, &QComboBox::activated, this, &TColorBox::OnActivated);
}

void TColorBox::SetItemColor(int index, uint32_t color) {
  setItemData(index, color, kColorRole);
  setItemIcon(index, ColorSwatch(color));
}

void TColorBox::SetDefaultColor(uint32_t color) { SetItemColor(0, color); }

uint32_t TColorBox::DefaultColor() const { return itemData(0, kColorRole).toUInt(); }

int TColorBox::CustomItem() const {
  for (int i = 0; i < count(); ++i) {
    if (itemData(i, kKindRole).toInt() == kCustom) return i;
  }
  return -1;
}

int TColorBox::CustomCommand() const { return count() - 1; }

void TColorBox::SetColor(uint32_t color) {
  for (int i = 0; i < count(); ++i) {
    // The Default item is kListed too, so a value equal to the default selects index 0 before any
    // later item with the same value.
    if (itemData(i, kKindRole).toInt() == kListed && itemData(i, kColorRole).toUInt() == color) {
      setCurrentIndex(i);
      return;
    }
  }
  int custom = CustomItem();
  if (custom < 0) {
    // Inserting at the command's index puts the custom item just before it, so the command stays
    // last and CustomCommand() stays count() - 1.
    custom = CustomCommand();
    insertItem(custom, QString());
    setItemData(custom, kCustom, kKindRole);
  }
  setItemText(custom, CustomText(color));
  SetItemColor(custom, color);
  setCurrentIndex(custom);
}

uint32_t TColorBox::Color() const {
  // While the command item or nothing is current, the last real item answers, so the result is
  // always a stored colour value.
  const int index = currentIndex() < 0 || currentIndex() == CustomCommand() ? last_index_ : currentIndex();
  return itemData(index, kColorRole).toUInt();
}

void TColorBox::OnActivated(int index) {
  if (index != CustomCommand()) {
    Q_EMIT ColorPicked(Color());
    return;
  }
  // The dialog opens on the colour shown before "Custom..." was chosen; a cancel makes that item
  // current again.
  const uint32_t current = itemData(last_index_, kColorRole).toUInt();
  uint32_t chosen = current;
  if (custom_dialog && custom_dialog(current, &chosen)) {
    SetColor(chosen);
    Q_EMIT ColorPicked(chosen);
  } else {
    setCurrentIndex(last_index_);
  }
}

}  // namespace qm::gui
