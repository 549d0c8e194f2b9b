// TOrderedCheckList: a small dialog that chooses any number of items from a
// list and puts the chosen ones in order: a check list, "Move &Up" and
// "Move &Down" for the current item, OK and Cancel. The chosen items come
// first, in the order given, then the others in theirs.
#pragma once

#include <QDialog>
#include <QStringList>
#include <vector>

class QListWidget;
class QPushButton;

namespace qm::gui {

class TOrderedCheckList : public QDialog {
  Q_OBJECT

 public:
  // items: every item's caption; chosen: indexes into items, in order.
  TOrderedCheckList(const QString& caption, const QString& prompt, const QStringList& items,
                    const std::vector<int>& chosen, QWidget* parent = nullptr);

  // The checked items' indexes into the items given, top to bottom.
  std::vector<int> Chosen() const;

  QListWidget* List() const { return list_; }
  // Moves the current item one place up (-1) or down (+1).
  void MoveCurrent(int step);

 private:
  void UpdateButtons();

  QListWidget* list_;
  QPushButton* up_;
  QPushButton* down_;
};

}  // namespace qm::gui
