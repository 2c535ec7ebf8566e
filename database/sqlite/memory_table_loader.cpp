// Creating, filling and indexing one in-memory table.
#include "memory_table_loader.h"

#include "database_errors.h"
#include "double_quoted.h"
#include "name_compare.h"
#include "query_limits.h"

namespace kelvane {
namespace {

// The declared type sets SQLite's column affinity: a number bound to a TEXT column is stored as
// text, while a BLOB column converts nothing. A type outside the cases also ends as TEXT.
const char* sql_type_of(ColumnType type) {
  switch (type) {
    case ColumnType::kInteger:
      return "INTEGER";
    case ColumnType::kReal:
      return "REAL";
    case ColumnType::kBytes:
      return "BLOB";
    case ColumnType::kText:
      break;
  }
  return "TEXT";
}

std::string create_statement(const std::string& table, const std::vector<TableColumn>& columns) {
  std::string sql = "CREATE TABLE " + double_quoted(table) + " (";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += double_quoted(columns[i].name) + " " + sql_type_of(columns[i].type);
  }
  return sql + ")";
}

// Three columns give "VALUES (?, ?, ?)". No column names are listed, so values go in by the order
// of the CREATE TABLE, and bind() counts on that same order.
std::string insert_statement(const std::string& table, std::size_t column_count) {
  std::string sql = "INSERT INTO " + double_quoted(table) + " VALUES (";
  for (std::size_t i = 0; i < column_count; ++i) sql += i == 0 ? "?" : ", ?";
  return sql + ")";
}

}  // namespace

MemoryTableLoader::MemoryTableLoader(sqlite3* db, std::string table_name, std::string label)
    : db_(db), table_name_(std::move(table_name)), label_(std::move(label)) {}

// Without a successful finish() the table and its rows are rolled back together. The statement is
// finalized first, and the result of ROLLBACK is ignored because a destructor must not throw. The
// connection is used here, so it must outlive the loader.
MemoryTableLoader::~MemoryTableLoader() {
  insert_.reset();
  if (in_transaction_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void MemoryTableLoader::begin(const std::vector<TableColumn>& columns) {
  execute("BEGIN");
  // Set only once BEGIN has succeeded: if the connection was already in a transaction, BEGIN fails
  // and the destructor must not roll back that other work.
  in_transaction_ = true;
  execute(create_statement(table_name_, columns));
  // The update run asks for one file name at a time: an index on the name
  // column saves a scan of the whole table per file. Made before the rows
  // come, so that a table too large for memory fails at the row where it
  // outgrows it, and that row is named.
  for (const TableColumn& column : columns) {
    if (same_name(column.name, "fname")) {
      execute("CREATE INDEX " + double_quoted(table_name_ + " by " + column.name) + " ON " +
              double_quoted(table_name_) + " (" + double_quoted(column.name) + ")");
    }
  }
  sqlite3_stmt* insert = nullptr;
  const std::string sql = insert_statement(table_name_, columns.size());
  const int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &insert, nullptr);
  insert_.reset(insert);
  if (rc != SQLITE_OK) fail("", "the table cannot be made", rc);
  columns_ = columns;
  for (const TableColumn& column : columns) is_blob_.push_back(column.type == ColumnType::kBytes);
}

void MemoryTableLoader::execute(const std::string& sql) {
  const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) fail("", "the table cannot be stored", rc);
}

// rows_ counts the rows already stored, so the row being loaded is named one higher: after 41
// stored rows a failure names "row 42".
void MemoryTableLoader::row(const std::vector<Value>& values) { load_row(values, "row " + std::to_string(rows_ + 1)); }

void MemoryTableLoader::load_row(const std::vector<Value>& values, const std::string& where) {
  // sqlite3_reset keeps old bindings, so a row too short would otherwise be stored with the
  // previous row's values in its last columns.
  if (values.size() != columns_.size()) {
    fail(where, std::to_string(values.size()) + " values for " + std::to_string(columns_.size()) + " columns",
         SQLITE_MISMATCH);
  }
  for (std::size_t i = 0; i < values.size(); ++i) bind(i, values[i], where);
  const int rc = sqlite3_step(insert_.get());
  // After a failed step, reset repeats the step's error: the step's code is
  // the one to report.
  const int reset_rc = sqlite3_reset(insert_.get());
  if (rc != SQLITE_DONE) fail(where, "the row cannot be stored", rc);
  if (reset_rc != SQLITE_OK) fail(where, "the row cannot be stored", reset_rc);
  ++rows_;
}

// Text and bytes both arrive as std::string, so the column's type decides which call is made.
// SQLITE_STATIC makes SQLite keep a pointer, not a copy: the values must stay unchanged until
// load_row() has stepped the statement. An empty string is stored as an empty value, not as NULL,
// since data() is not null.
void MemoryTableLoader::bind(std::size_t column, const Value& value, const std::string& where) {
  sqlite3_stmt* insert = insert_.get();
  // SQLite numbers parameters from 1, so column 0 goes to slot 1.
  const int slot = static_cast<int>(column) + 1;
  int rc = SQLITE_OK;
  if (const auto* integer = std::get_if<std::int64_t>(&value)) {
    rc = sqlite3_bind_int64(insert, slot, *integer);
  } else if (const auto* real = std::get_if<double>(&value)) {
    rc = sqlite3_bind_double(insert, slot, *real);
  } else if (const auto* text = std::get_if<std::string>(&value)) {
    // The 64-bit calls: a length past 2 GiB must not wrap to a negative int.
    rc = is_blob_[column]
             ? sqlite3_bind_blob64(insert, slot, text->data(), text->size(), SQLITE_STATIC)
             : sqlite3_bind_text64(insert, slot, text->data(), text->size(), SQLITE_STATIC, SQLITE_UTF8);
  } else {
    rc = sqlite3_bind_null(insert, slot);
  }
  if (rc != SQLITE_OK) fail(where, "the value of column \"" + columns_[column].name + "\" cannot be stored", rc);
}

void MemoryTableLoader::fail(const std::string& where, const std::string& what, int rc) const {
  // An extended result code keeps its primary code in the low byte: 1299 (5 * 256 + 19) gives 19,
  // SQLITE_CONSTRAINT.
  const int primary = rc & 0xff;
  std::string why = sqlite3_errstr(rc);
  if (primary == SQLITE_NOMEM) {
    why = "the table needs more than " + std::to_string(query_limits().memory_bytes >> 20) + " MiB of memory";
  } else if (primary == SQLITE_TOOBIG) {
    // A limit of -1 changes nothing and returns the current one.
    why = "it is longer than the " + std::to_string(sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, -1)) +
          " bytes a value may hold";
  }
  throw DatabaseError(label_ + (where.empty() ? "" : " " + where) + ": " + what + ": " + why);
}

// The flag is cleared after COMMIT, so that a failed commit, which throws, is still rolled back by
// the destructor. The insert statement is gone from here on, so no row can follow.
void MemoryTableLoader::finish() {
  insert_.reset();
  execute("COMMIT");
  in_transaction_ = false;
}

}  // namespace kelvane
