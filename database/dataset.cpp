// The connection, and the datasets over it that keep a current row for the
// grids: a query and a table.
#include "dataset.h"

#include <algorithm>

#include "database_errors.h"
#include "name_compare.h"

namespace kelvane {

void Connection::Open() {
  if (provider_) return;
  provider_ = Provider::open(connection_string_);
}

void Connection::Close() { provider_.reset(); }

Provider& Connection::provider() {
  if (!provider_) throw DatabaseError("the database connection is not open");
  return *provider_;
}

void Connection::drop_loaded_tables() {
  if (provider_) provider_->drop_loaded_tables();
}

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

void Query::set_sql_lines(std::vector<std::string> lines) {
  Close();
  sql_lines_ = std::move(lines);
}

std::string Query::sql_text() const {
  std::string text;
  for (const std::string& line : sql_lines_) text.append(line).append("\r\n");
  return text;
}

// A failed open leaves the dataset closed, not showing older rows.
void Query::Open() {
  Close();
  set_rows(connection_.provider().select(sql_text(), parameters_));
}

void Table::Open() {
  Close();
  set_rows(connection_.provider().read_table(table_name_));
}

}  // namespace kelvane
