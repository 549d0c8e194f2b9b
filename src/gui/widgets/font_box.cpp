/*
 * Two combo boxes, one of font families and one of point sizes; each selects a stored value and,
 * when the value is not listed, inserts it at its sorted place so that it reads back unchanged.
 */
#include "gui/widgets/font_box.h"

#include <QFontDatabase>

#include "gui/html/html_text.h"

namespace qm::gui {

TFontNameBox::TFontNameBox(QWidget* parent) : QComboBox(parent) {
  setMaxVisibleItems(20);
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setMinimumContentsLength(14);
  QStringList families = QFontDatabase::families();
  families.sort(Qt::CaseInsensitive);
  addItems(families);
}

void TFontNameBox::SetFontName(const std::string& name) {
  const QString family = AnsiToDisplay(name);
  // Exact, case-sensitive match first; otherwise the name goes before the first item that sorts
  // after it ignoring case, e.g. "Bogus" lands between "Arial" and "Courier".
  int index = findText(family, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (index < 0) {
    // Not installed under exactly this name: listed as stored, in order.
    index = 0;
    while (index < count() && itemText(index).compare(family, Qt::CaseInsensitive) < 0) ++index;
    insertItem(index, family);
  }
  setCurrentIndex(index);
}

std::string TFontNameBox::FontName() const { return DisplayToAnsi(currentText()); }

TFontSizeBox::TFontSizeBox(QWidget* parent) : QComboBox(parent) {
  for (int size = kMinSize; size <= kMaxSize; ++size) addItem(QString::number(size));
}

void TFontSizeBox::SetFontSize(int size) {
  const QString text = QString::number(size);
  int index = findText(text, Qt::MatchExactly);
  if (index < 0) {
    index = 0;
    while (index < count() && itemText(index).toInt() < size) ++index;
    insertItem(index, text);
  }
  setCurrentIndex(index);
}

// Every item is a number written by this box, so the text always converts.
int TFontSizeBox::FontSize() const { return currentText().toInt(); }

}  // namespace qm::gui
