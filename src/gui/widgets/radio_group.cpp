/*
 * A QGroupBox holding a QButtonGroup: each caption becomes a radio button whose group id is its
 * position, so ids and item indexes agree and the group's checkedId serves as ItemIndex.
 */
#include "gui/widgets/radio_group.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace qm::gui {

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
  // A count below 1 is taken as one column, which keeps the division and remainder below defined.
  if (columns < 1) columns = 1;
  auto* layout = new QGridLayout(this);
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    group_->addButton(button, i);
    // Row by row: with 3 columns, item 4 goes to row 1, column 1.
    layout->addWidget(button, i / columns, i % columns);
  }
}

int TRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
  // button returns null for an id that has no button, which falls through to clearing every
  // button.
  if (QAbstractButton* button = group_->button(index)) {
    button->setChecked(true);
    return;
  }
  // No item: an exclusive group cannot uncheck its last button directly.
  group_->setExclusive(false);
  for (QAbstractButton* button : group_->buttons()) button->setChecked(false);
  group_->setExclusive(true);
}

// Null for an index without a button.
QRadioButton* TRadioGroup::Item(int index) const { return qobject_cast<QRadioButton*>(group_->button(index)); }

int TRadioGroup::Count() const { return static_cast<int>(group_->buttons().size()); }

}  // namespace qm::gui
