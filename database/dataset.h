// Datasets over a connection: a connection, a query and a table, each with a
// current row that grids can follow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "provider.h"
#include "row_set.h"

namespace kelvane {

class Connection {
 public:
  const std::string& connection_string() const { return connection_string_; }
  void set_connection_string(std::string text) { connection_string_ = std::move(text); }

  // Throws DatabaseError; stays closed on failure.
  void Open();
  void Close();
  bool Connected() const { return provider_ != nullptr; }

  // Throws DatabaseError when closed.
  Provider& provider();
  // Tables read so far are read again at their next use (a new run).
  void drop_loaded_tables();

 private:
  std::string connection_string_;
  std::unique_ptr<Provider> provider_;
};

// Told when a dataset's rows or its current row change.
class DataSetListener {
 public:
  virtual ~DataSetListener() = default;
  virtual void rows_changed() = 0;
  virtual void current_row_changed() = 0;
};

// One column of the current row.
class Field {
 public:
  Field(std::string column, Value value) : column_(std::move(column)), value_(std::move(value)) {}

  // NULL reads as "".
  std::string AsString() const;
  // NULL reads as 0; a value that is not a whole number within 32 bits
  // throws ConversionError naming the column and the value.
  std::int32_t AsInteger() const;

 private:
  std::string column_;
  Value value_;
};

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

class Query : public DataSet {
 public:
  explicit Query(Connection& connection) : connection_(connection) {}

  const std::vector<std::string>& sql_lines() const { return sql_lines_; }
  // Changing the lines closes the query.
  void set_sql_lines(std::vector<std::string> lines);
  // What the provider gets: every line followed by CR LF.
  std::string sql_text() const;
  // Text values bound to the statement's parameters, in order.
  void set_parameters(std::vector<std::string> values) { parameters_ = std::move(values); }

  void Open();
  // Opens on rows read elsewhere, as if the query had returned them: the run
  // reads the table once and shows each file's share.
  void open_rows(RowSet rows) { set_rows(std::move(rows)); }

 private:
  Connection& connection_;
  std::vector<std::string> sql_lines_;
  std::vector<std::string> parameters_;
};

class Table : public DataSet {
 public:
  explicit Table(Connection& connection, std::string table_name = {})
      : connection_(connection), table_name_(std::move(table_name)) {}

  const std::string& table_name() const { return table_name_; }
  void set_table_name(std::string name) { table_name_ = std::move(name); }

  // Reads all rows and all columns.
  void Open();

 private:
  Connection& connection_;
  std::string table_name_;
};

}  // namespace kelvane
