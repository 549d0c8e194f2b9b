// TTitleListModel: a read-only list model over a module's list of titles
// (a book's entry titles), for a combo box or list view that would
// otherwise hold one item per title. Rows are converted for display only
// when the view asks for them, so a book of tens of thousands of entries
// costs no copies and no start-up time.
//
// The model asks its source for the list on each look-up, so a list that
// the module replaced (after an edit) is never read through a stale
// reference; SetSource resets the row count (call it again when the number
// of titles changes). A source that throws (a damaged title list) gives no
// rows.
#pragma once

#include <QAbstractListModel>
#include <functional>
#include <string>
#include <vector>

namespace qm::gui {

class TTitleListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  using Source = std::function<const std::vector<std::string>&()>;

  explicit TTitleListModel(QObject* parent = nullptr);

  // Shows the titles source returns; an empty source shows none.
  void SetSource(Source source);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  Source source_;
  int rows_ = 0;
};

}  // namespace qm::gui
