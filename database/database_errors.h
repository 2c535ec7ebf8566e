// The two kinds of database failure: the database or a statement
// (DatabaseError), and a value that is not the type asked for
// (ConversionError).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "table_listing.h"

namespace kelvane {

// The database cannot be opened or read, or a statement is refused or fails.
// The message names the file, the table or the column concerned.
class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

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
  TableNotFoundError(std::string table, std::string database,
                     const std::optional<std::vector<TableListing>>& tables = std::nullopt);

  const std::string& table() const { return table_; }
  const std::string& database() const { return database_; }
  bool lists_tables() const { return lists_tables_; }

 private:
  std::string table_;
  std::string database_;
  bool lists_tables_;
};

// A statement names a column its table does not have.
class ColumnNotFoundError : public DatabaseError {
 public:
  ColumnNotFoundError(std::string column, std::string database);

  const std::string& column() const { return column_; }
  const std::string& database() const { return database_; }

 private:
  std::string column_;
  std::string database_;
};

// A value cannot be read as the type asked for; the message names the value
// (and the column, where there is one).
class ConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kelvane
