/*
 * A dialog whose QListWidget holds one checkable item per caption. Each item carries its index
 * into the given captions under kIndexRole, so moving items by drag or by the Up and Down buttons
 * never loses which caption is which. Chosen reads the checked rows top to bottom and returns
 * their stored indexes. UpdateButtons runs on every change of the current row and enables only the
 * moves that stay inside the list.
 */
#include "gui/widgets/ordered_check_list.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qm::gui {

namespace {

constexpr int kIndexRole = Qt::UserRole;

}  // namespace

TOrderedCheckList::TOrderedCheckList(const QString& caption, const QString& prompt, const QStringList& items,
                                     const std::vector<int>& chosen, QWidget* parent)
    : QDialog(parent), list_(new QListWidget(this)) {
  setWindowTitle(caption);
  // ItemIsDropEnabled is cleared so that a drag in InternalMove mode lands between rows rather
  // than onto another item.
  auto add = [this, &items](int index, bool checked) {
    auto* item = new QListWidgetItem(items[index], list_);
    item->setData(kIndexRole, index);
    item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsDropEnabled);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  };
  // Indexes outside items are skipped; an index listed twice adds its item twice. Example: items
  // {A, B, C}, chosen {2, 0} gives the rows C (checked), A (checked), B.
  for (int index : chosen) {
    if (index >= 0 && index < items.size()) add(index, true);
  }
  // The unchosen items follow in their original order, each found with a linear search of chosen.
  for (int i = 0; i < items.size(); ++i) {
    if (std::find(chosen.begin(), chosen.end(), i) == chosen.end()) add(i, false);
  }
  list_->setDragDropMode(QAbstractItemView::InternalMove);
  // An empty list keeps current row -1, which leaves both move buttons disabled.
  if (list_->count() > 0) list_->setCurrentRow(0);

  up_ = new QPushButton(QStringLiteral("Move &Up"), this);
  down_ = new QPushButton(QStringLiteral("Move &Down"), this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* side = new QVBoxLayout;
  side->addWidget(up_);
  side->addWidget(down_);
  side->addStretch(1);
  auto* row = new QHBoxLayout;
  row->addWidget(list_, 1);
  row->addLayout(side);
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(prompt, this);
  label->setWordWrap(true);
  layout->addWidget(label);
  layout->addLayout(row, 1);
  layout->addWidget(buttons);

  connect(up_, &QPushButton::clicked, this, [this] { MoveCurrent(-1); });
  connect(down_, &QPushButton::clicked, this, [this] { MoveCurrent(1); });
  connect(list_, &QListWidget::currentRowChanged, this, &TOrderedCheckList::UpdateButtons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Called directly: setCurrentRow(0) above ran before the signal was connected, so the buttons
  // have not been set yet.
  UpdateButtons();
}

std::vector<int> TOrderedCheckList::Chosen() const {
  std::vector<int> chosen;
  for (int row = 0; row < list_->count(); ++row) {
    const QListWidgetItem* item = list_->item(row);
    // Row order decides the result: with rows C, A, B and C and A checked, this returns {2, 0}.
    if (item->checkState() == Qt::Checked) chosen.push_back(item->data(kIndexRole).toInt());
  }
  return chosen;
}

void TOrderedCheckList::MoveCurrent(int step) {
  const int row = list_->currentRow();
  const int to = row + step;
  // Nothing happens when no row is current or the move would leave the list: with 3 rows, row 2
  // and step +1 give to = 3, and the method returns.
  if (row < 0 || to < 0 || to >= list_->count()) return;
  // Taking and re-inserting moves the item object itself, so its check state and stored index go
  // with it.
  QListWidgetItem* item = list_->takeItem(row);
  list_->insertItem(to, item);
  // Keeps the moved item current, so repeated clicks keep moving it.
  list_->setCurrentRow(to);
}

void TOrderedCheckList::UpdateButtons() {
  const int row = list_->currentRow();
  up_->setEnabled(row > 0);
  // Down is enabled only when there is a row below the current one.
  down_->setEnabled(row >= 0 && row + 1 < list_->count());
}

}  // namespace qm::gui
