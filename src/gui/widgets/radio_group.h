// TRadioGroup: a framed group of radio buttons, one of which is chosen,
// addressed by item index (0 = the first item) like the settings that keep
// the choice as a number.
#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace qm::gui {

class TRadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  // columns: how many columns the items are laid out in, row by row.
  TRadioGroup(const QString& caption, const QStringList& items, int columns = 1, QWidget* parent = nullptr);

  // -1 when no item is chosen. SetItemIndex with an index outside the items
  // chooses none.
  int ItemIndex() const;
  void SetItemIndex(int index);

  QRadioButton* Item(int index) const;
  int Count() const;

 private:
  QButtonGroup* group_;
};

}  // namespace qm::gui
