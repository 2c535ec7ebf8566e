// The database's failures: the database or a statement (DatabaseError, the
// kind, with its closer cases), and a value that is not the type asked for
// (ConversionError, a failure of the row that holds it).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "errors.h"
#include "table_listing.h"

namespace kelvane {

// Another program holds a lock on a SQLite database longer than the run
// waits; the message names the program where the system tells it.
class DatabaseLockedError : public DatabaseError {
 public:
  using DatabaseError::DatabaseError;
};

// A linked table that cannot be read: its back end is found nowhere, its
// links run in a loop, or it is an ODBC link. The message names the link,
// the path as stored and the places looked.
class LinkError : public DatabaseError {
 public:
  using DatabaseError::DatabaseError;
};

// A statement or the table box names a table the database does not have.
// With `tables`, the message lists the database's tables (up to ten).
class TableNotFoundError : public DatabaseError {
 public:
  TableNotFoundError(const std::string& table, const std::string& database,
                     const std::optional<std::vector<TableListing>>& tables = std::nullopt);

  bool lists_tables() const { return lists_tables_; }

 private:
  bool lists_tables_;
};

// A statement names a column its table does not have.
class ColumnNotFoundError : public DatabaseError {
 public:
  ColumnNotFoundError(std::string column, const std::string& database);

  const std::string& column() const { return column_; }

 private:
  std::string column_;
};

// A value cannot be read as the type asked for; the message names the value
// (and the column, where there is one).
class ConversionError : public RowError {
 public:
  explicit ConversionError(const std::string& message, std::string column = {})
      : RowError(message), column_(std::move(column)) {}

  const std::string& column() const { return column_; }

 private:
  std::string column_;
};

}  // namespace kelvane
