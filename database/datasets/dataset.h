// The rows a query or table holds and the cursor over them that the grids
// follow: Close, First, Next, Eof and FieldByName.
//
// Why two spellings: the calls the window's handlers make on the rows its
// grids show (Open, Close, First, Next, Eof, Active, FieldByName, AsString,
// AsInteger, Connected) are spelt as the window's other fixed names are
// (Tfrm_kv1, hq1, Button4Click), so that a handler reads as the steps it
// takes, one call a step. What only this code uses (row_count, move_to,
// add_listener...) follows the house style.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dataset_listener.h"
#include "field.h"
#include "row_set.h"

namespace kelvane {

class DataSet {
 public:
  virtual ~DataSet() = default;

  bool Active() const { return active_; }
  void Close();
  void First();
  void Next();
  bool Eof() const;
  // Throws DatabaseError when closed, at Eof, or when there is no such
  // column (case-insensitive).
  Field FieldByName(std::string_view name) const;

  const std::vector<std::string>& column_names() const { return rows_.columns; }
  std::size_t row_count() const { return rows_.rows.size(); }
  const Value& value(std::size_t row, std::size_t column) const { return rows_.rows.at(row).at(column); }
  // Nothing when closed or empty.
  std::optional<std::size_t> current_row() const;
  void move_to(std::size_t row);

  void add_listener(DataSetListener& listener);
  void remove_listener(DataSetListener& listener);

 protected:
  // Makes the dataset active on these rows, at the first row.
  void set_rows(RowSet rows);

 private:
  void notify_rows_changed();
  void notify_current_row_changed();

  bool active_ = false;
  RowSet rows_;
  std::size_t current_ = 0;
  bool at_eof_ = true;
  std::vector<DataSetListener*> listeners_;
};

}  // namespace kelvane
