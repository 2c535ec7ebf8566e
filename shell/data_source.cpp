// A dataset as a table model for a grid.
#include "data_source.h"

#include <QString>

namespace {

// The row indicator: an arrow on the current row, nothing on the others.
const QString kCurrentRowMark = QStringLiteral("\u25B6");

}  // namespace

// A null dataset is accepted and leaves an empty model. The model does not own the dataset;
// setDataSet() registers it as a listener.
DataSource::DataSource(kelvane::DataSet* data_set, QObject* parent) : QAbstractTableModel(parent) {
  setDataSet(data_set);
}

DataSource::~DataSource() {
  // The pointer is used here to unregister, so the dataset must outlive the model or be taken away
  // first with setDataSet(nullptr).
  if (data_set_) data_set_->remove_listener(*this);
}

void DataSource::setDataSet(kelvane::DataSet* data_set) {
  if (data_set == data_set_) return;
  beginResetModel();
  if (data_set_) data_set_->remove_listener(*this);
  data_set_ = data_set;
  if (data_set_) data_set_->add_listener(*this);
  // Read after data_set_ has changed and before the reset ends, so a view that rereads the headers
  // finds the new mark.
  shown_current_row_ = current_row();
  endResetModel();
  emit current_row_moved(shown_current_row_);
}

void DataSource::select_row(int row) {
  // The queued lambda reads shown_current_row_ when it runs, so a move made in between is what the
  // grid is told.
  if (locked_) {
    // The grid goes back to the row in work once its own signal is done.
    QMetaObject::invokeMethod(
        this, [this] { emit current_row_moved(shown_current_row_); }, Qt::QueuedConnection);
    return;
  }
  if (!data_set_ || row < 0 || row >= rowCount()) return;
  // shown_current_row_ is not set here; the listener methods below update it and tell the grid.
  data_set_->move_to(static_cast<std::size_t>(row));
}

int DataSource::current_row() const {
  if (!data_set_) return -1;
  const auto row = data_set_->current_row();
  return row ? static_cast<int>(*row) : -1;
}

int DataSource::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !data_set_ || !data_set_->Active()) return 0;
  return static_cast<int>(data_set_->row_count());
}

int DataSource::columnCount(const QModelIndex& parent) const {
  if (parent.isValid() || !data_set_ || !data_set_->Active()) return 0;
  return static_cast<int>(data_set_->column_names().size());
}

QVariant DataSource::data(const QModelIndex& index, int role) const {
  // The tooltip holds the whole text where the grid shows it shortened.
  if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || !index.isValid() || index.row() >= rowCount() ||
      index.column() >= columnCount()) {
    return {};
  }
  // data_set_ cannot be null here: without a dataset rowCount() is 0, and the check above has
  // turned the index away.
  const kelvane::Value& value = data_set_->value(index.row(), index.column());
  return QString::fromStdString(kelvane::value_text(value));
}

QVariant DataSource::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) {
    return section == shown_current_row_ ? kCurrentRowMark : QString();
  }
  if (section < 0 || section >= columnCount()) return {};
  return QString::fromStdString(data_set_->column_names().at(section));
}

void DataSource::rows_changed() {
  beginResetModel();
  shown_current_row_ = current_row();
  endResetModel();
  emit current_row_moved(shown_current_row_);
}

void DataSource::current_row_changed() {
  // The old row is kept so that its mark can be cleared: a move from 2 to 5 refreshes headers 2
  // and 5, then reports 5. A move from 2 to none refreshes header 2 and reports -1.
  const int previous = shown_current_row_;
  shown_current_row_ = current_row();
  if (previous == shown_current_row_) return;
  if (previous >= 0) emit headerDataChanged(Qt::Vertical, previous, previous);
  if (shown_current_row_ >= 0) emit headerDataChanged(Qt::Vertical, shown_current_row_, shown_current_row_);
  emit current_row_moved(shown_current_row_);
}
