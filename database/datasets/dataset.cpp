// The cursor over a dataset's rows: where Next stops, what FieldByName
// refuses, and when the listeners hear of it.
#include "dataset.h"

#include <algorithm>

#include "database_errors.h"
#include "name_compare.h"

namespace kelvane {

void DataSet::Close() {
  if (!active_) return;
  active_ = false;
  rows_ = RowSet{};
  current_ = 0;
  at_eof_ = true;
  notify_rows_changed();
}

void DataSet::First() {
  if (!active_) return;
  current_ = 0;
  at_eof_ = rows_.rows.empty();
  notify_current_row_changed();
}

// Next on the last row turns Eof on and leaves the cursor where it is, so a
// grid still marks the last row after a walk through the rows.
void DataSet::Next() {
  if (Eof()) return;
  if (current_ + 1 < rows_.rows.size()) {
    ++current_;
    notify_current_row_changed();
  } else {
    at_eof_ = true;
  }
}

bool DataSet::Eof() const { return !active_ || at_eof_; }

Field DataSet::FieldByName(std::string_view name) const {
  if (!active_) throw DatabaseError("the dataset is closed: no field \"" + std::string(name) + "\"");
  const auto column = std::find_if(rows_.columns.begin(), rows_.columns.end(),
                                   [&](const std::string& c) { return same_name(c, name); });
  if (column == rows_.columns.end()) {
    throw DatabaseError("column \"" + std::string(name) + "\" not found");
  }
  if (Eof()) throw DatabaseError("no current row to read \"" + std::string(name) + "\" from");
  const auto index = static_cast<std::size_t>(column - rows_.columns.begin());
  return Field(*column, rows_.rows[current_][index]);
}

std::optional<std::size_t> DataSet::current_row() const {
  if (!active_ || rows_.rows.empty()) return std::nullopt;
  return current_;
}

void DataSet::move_to(std::size_t row) {
  if (!active_ || row >= rows_.rows.size()) return;
  current_ = row;
  at_eof_ = false;
  notify_current_row_changed();
}

void DataSet::add_listener(DataSetListener& listener) { listeners_.push_back(&listener); }

void DataSet::remove_listener(DataSetListener& listener) {
  std::erase(listeners_, &listener);
}

void DataSet::set_rows(RowSet rows) {
  rows_ = std::move(rows);
  active_ = true;
  current_ = 0;
  at_eof_ = rows_.rows.empty();
  notify_rows_changed();
  notify_current_row_changed();
}

// A listener may remove itself while told: walk a copy.
void DataSet::notify_rows_changed() {
  const auto listeners = listeners_;
  for (DataSetListener* listener : listeners) listener->rows_changed();
}

void DataSet::notify_current_row_changed() {
  const auto listeners = listeners_;
  for (DataSetListener* listener : listeners) listener->current_row_changed();
}

}  // namespace kelvane
