// Loading rows into an in-memory table: a value SQLite cannot take is an
// error naming its row and column, never a NULL stored in its place.
#include "memory_table_loader.h"

#include <gtest/gtest.h>

#include "database_errors.h"
#include "expect_error.h"
#include "select_runner.h"

namespace kelvane {
namespace {

using testing::expect_throws_naming;

// Each test opens its own in-memory connection and feeds a loader in the order the class needs:
// begin, then rows, then finish once all are in. Where a refusal is wanted, SQLite's length limit
// is lowered to 1000 bytes, so a short string is enough to exceed it. Failures are judged by their
// message, and stored rows by reading the table back through run_select.
SqliteDb memory_database() {
  return open_sqlite(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "a test database");
}

const std::vector<TableColumn> kColumns = {
    {"fname", ColumnType::kText}, {"line", ColumnType::kInteger}, {"data", ColumnType::kBytes}};

TEST(MemoryTableLoader, ValuesPastSqlitesLengthLimitNameTheirRow) {
  // Twice the 1000-byte limit set below, and used both as text and as binary data, because the two
  // column types report the refusal separately.
  const std::string long_text(2000, '7');
  const struct {
    const char* name;
    std::vector<Value> values;
    std::string message;
  } cases[] = {
      {"text", {long_text, std::int64_t{1}, std::monostate{}},
       "table \"t\" in \"a.mdb\" row 2: the value of column \"fname\" cannot be stored: it is longer than the 1000 "
       "bytes a value may hold"},
      {"binary", {std::string("a.par"), std::int64_t{1}, long_text},
       "table \"t\" in \"a.mdb\" row 2: the value of column \"data\" cannot be stored"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SqliteDb db = memory_database();
    // The limit belongs to one connection, so it is set again for each case's new database.
    sqlite3_limit(db.get(), SQLITE_LIMIT_LENGTH, 1000);
    {
      MemoryTableLoader loader(db.get(), "t", "table \"t\" in \"a.mdb\"");
      loader.begin(kColumns);
      // A good row goes first: the failing one is then row 2, and the select after the block shows
      // that a row already accepted is gone too.
      loader.row({std::string("a.par"), std::int64_t{1}, std::monostate{}});
      expect_throws_naming<DatabaseError>([&] { loader.row(c.values); }, {c.message});
    }
    // Nothing of a table that failed is left behind.
    EXPECT_THROW(run_select(db.get(), "select * from t", {}, "memory"), TableNotFoundError);
  }
}

TEST(MemoryTableLoader, RowsAreNamedAsTheCallerSays) {
  const SqliteDb db = memory_database();
  sqlite3_limit(db.get(), SQLITE_LIMIT_LENGTH, 1000);
  MemoryTableLoader loader(db.get(), "changes", "changes.csv");
  loader.begin(kColumns);
  expect_throws_naming<DatabaseError>(
      [&] { loader.load_row({std::string(1001, 'x'), std::int64_t{1}, std::monostate{}}, "line 7"); },
      {"changes.csv line 7: the value of column \"fname\" cannot be stored"});
}

TEST(MemoryTableLoader, StoresEveryKindOfValue) {
  const SqliteDb db = memory_database();
  {
    MemoryTableLoader loader(db.get(), "t", "t");
    loader.begin(kColumns);
    // The length 2 is given because the text starts with a NUL byte; without it the string would
    // end up empty.
    loader.row({std::string("a.par"), std::int64_t{-3}, std::string("\0b", 2)});
    loader.row({std::monostate{}, 2.5, std::monostate{}});
    loader.finish();
  }
  const RowSet rows = run_select(db.get(), "select * from t", {}, "memory");
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.rows[0], (std::vector<Value>{std::string("a.par"), std::int64_t{-3}, std::string("\0b", 2)}));
  EXPECT_EQ(rows.rows[1], (std::vector<Value>{std::monostate{}, 2.5, std::monostate{}}));
}

}  // namespace
}  // namespace kelvane
