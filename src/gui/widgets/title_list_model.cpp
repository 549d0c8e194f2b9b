/*
 * A read-only list model that keeps only the titles source and a row count taken once by
 * SetSource; data calls the source on every look-up and converts the single title asked for.
 */
#include "gui/widgets/title_list_model.h"

#include <exception>

#include "gui/html/html_text.h"

namespace qm::gui {

TTitleListModel::TTitleListModel(QObject* parent) : QAbstractListModel(parent) {}

void TTitleListModel::SetSource(Source source) {
  beginResetModel();
  source_ = std::move(source);
  rows_ = 0;
  if (source_) {
    try {
      // The source is called here only to count the rows. If it throws, it is dropped, so the
      // count stays 0 and data returns nothing.
      rows_ = static_cast<int>(source_().size());
    } catch (const std::exception&) {
      source_ = nullptr;
    }
  }
  endResetModel();
}

// A flat list: a valid parent has no children.
int TTitleListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant TTitleListModel::data(const QModelIndex& index, int role) const {
  if (!source_ || !index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  const std::vector<std::string>& titles = source_();
  const auto row = static_cast<size_t>(index.row());
  // A row past the list the source now returns (it shrank since SetSource) gives an empty value
  // instead of reading past the end.
  if (row >= titles.size()) return {};
  return AnsiToDisplay(titles[row]);
}

}  // namespace qm::gui
