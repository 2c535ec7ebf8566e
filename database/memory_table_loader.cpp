// Creating, filling and indexing one in-memory table.
#include "memory_table_loader.h"

#include "database_errors.h"
#include "double_quoted.h"
#include "mdb_include.h"
#include "name_compare.h"

namespace kelvane {
namespace {

// Turns columns and rows into one SQLite table inside a single transaction. begin opens the
// transaction, creates the table and prepares the insert that row then reuses; finish builds the
// index and commits. The calls must come in that order, and a loader destroyed before its commit
// rolls everything back. The type names chosen here serve both the CREATE TABLE statement and the
// choice between binding bytes as text or as a blob.
const char* sql_type_of(int mdb_type) {
  switch (mdb_type) {
    case MDB_BOOL: case MDB_BYTE: case MDB_INT: case MDB_LONGINT: case MDB_COMPLEX:
      return "INTEGER";
    case MDB_FLOAT: case MDB_DOUBLE: case MDB_MONEY: case MDB_NUMERIC:
      return "REAL";
    case MDB_BINARY: case MDB_OLE:
      return "BLOB";
    default:
      return "TEXT";
  }
}

std::string create_statement(const std::string& table, const std::vector<MdbColumnInfo>& columns) {
  std::string sql = "CREATE TABLE " + double_quoted(table) + " (";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += double_quoted(columns[i].name) + " " + sql_type_of(columns[i].type);
  }
  return sql + ")";
}

// Three columns give VALUES (?, ?, ?), so slot n takes the nth column in the order
// create_statement listed them.
std::string insert_statement(const std::string& table, std::size_t column_count) {
  std::string sql = "INSERT INTO " + double_quoted(table) + " VALUES (";
  for (std::size_t i = 0; i < column_count; ++i) sql += i == 0 ? "?" : ", ?";
  return sql + ")";
}

}  // namespace

MemoryTableLoader::MemoryTableLoader(sqlite3* db, std::string table_name)
    : db_(db), table_name_(std::move(table_name)) {}

MemoryTableLoader::~MemoryTableLoader() {
  insert_.reset();
  if (in_transaction_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void MemoryTableLoader::begin(const std::vector<MdbColumnInfo>& columns) {
  execute_own(db_, "BEGIN");
  // Set only once BEGIN has succeeded, so the destructor never rolls back a transaction this
  // loader did not open.
  in_transaction_ = true;
  execute_own(db_, create_statement(table_name_, columns));
  // Prepared after the CREATE, because SQLite resolves the table's name and column count at this
  // point.
  insert_ = prepare_own(db_, insert_statement(table_name_, columns.size()));
  for (const MdbColumnInfo& column : columns) is_blob_.push_back(std::string_view(sql_type_of(column.type)) == "BLOB");
  // The update run asks for one file name at a time: an index on the name
  // column saves a scan of the whole table per file.
  for (const MdbColumnInfo& column : columns) {
    if (same_name(column.name, "fname")) {
      index_column_ = column.name;
    }
  }
}

void MemoryTableLoader::row(const std::vector<Value>& values) {
  sqlite3_stmt* insert = insert_.get();
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int slot = static_cast<int>(i) + 1;
    if (const auto* integer = std::get_if<std::int64_t>(&values[i])) {
      sqlite3_bind_int64(insert, slot, *integer);
    } else if (const auto* real = std::get_if<double>(&values[i])) {
      sqlite3_bind_double(insert, slot, *real);
    } else if (const auto* text = std::get_if<std::string>(&values[i])) {
      if (is_blob_[i]) {
        // SQLITE_STATIC makes no copy. The bytes need to last only until the step below, and the
        // caller's values outlive this call.
        sqlite3_bind_blob(insert, slot, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
      } else {
        sqlite3_bind_text(insert, slot, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
      }
    } else {
      sqlite3_bind_null(insert, slot);
    }
  }
  const int rc = sqlite3_step(insert);
  // The reset lets the next row bind its values; the step's result is kept first.
  sqlite3_reset(insert);
  if (rc != SQLITE_DONE) throw DatabaseError(sqlite3_errmsg(db_));
}

void MemoryTableLoader::finish() {
  insert_.reset();
  // Building the index after the rows spares each insert from updating it. A table without such a
  // column gets none.
  if (!index_column_.empty()) {
    execute_own(db_, "CREATE INDEX " + double_quoted(table_name_ + " by " + index_column_) + " ON " +
                         double_quoted(table_name_) + " (" + double_quoted(index_column_) + ")");
  }
  execute_own(db_, "COMMIT");
  // Cleared only after the COMMIT, so a commit that throws still ends in the destructor's
  // rollback.
  in_transaction_ = false;
}

}  // namespace kelvane
