// A hostile database cannot make one query take unbounded memory or time:
// each limit stops it with a message naming the query and the database, and
// the connection stays usable.
#include "query_limits.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "connection_string.h"
#include "database_errors.h"
#include "expect_error.h"
#include "provider.h"
#include "select_runner.h"
#include "sqlite_handles.h"
#include "file_bytes.h"
#include "params_tables.h"
#include "scratch_dir.h"
#include "file_system.h"

namespace kelvane {
namespace {

using namespace std::chrono_literals;
using testing::expect_throws_naming;

constexpr QueryLimits kTestLimits{std::int64_t{4} << 20, 1s};

// Views such as a hostile file may hold, behind the names the update run queries.
void create_hostile_database(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const char* sql = R"(
    CREATE TABLE plain (fname TEXT, line INTEGER, item INTEGER, cntnt TEXT);
    INSERT INTO plain VALUES ('a.txt', 1, 1, '5');
    CREATE VIEW doubling AS WITH RECURSIVE r(x) AS (SELECT 'ab' UNION ALL SELECT x || x FROM r)
      SELECT x AS fname, 1 AS line, 1 AS item, '' AS cntnt FROM r;
    CREATE VIEW endless_rows AS WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r)
      SELECT 'f' || x AS fname, 1 AS line, 1 AS item, '' AS cntnt FROM r;
    CREATE VIEW endless_time AS WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r)
      SELECT count(*) AS fname, 1 AS line, 1 AS item, '' AS cntnt FROM r;
  )";
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

class QueryLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override { set_query_limits(kTestLimits); }
  void TearDown() override { set_query_limits(kDefaultQueryLimits); }

  testing::ScratchDir dir_;
};

TEST_F(QueryLimitsTest, HostileViewsAreStoppedWithTheirNames) {
  const std::string path = dir_.file("hostile.sqlite");
  create_hostile_database(path);
  const auto provider = Provider::open(system_files(), build_connection_string(path));
  const struct {
    const char* sql;
    const char* reason;
  } cases[] = {
      {"select distinct fname from doubling", "needs more than 4 MiB of memory"},
      {"select line, item, cntnt from doubling\r\nwhere fname = 'x'", "needs more than 4 MiB of memory"},
      {"select fname from endless_rows", "needs more than 4 MiB of memory"},
      {"select distinct fname from endless_time", "took longer than 1 s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    try {
      provider->select(c.sql, {});
      ADD_FAILURE() << "not stopped";
    } catch (const DatabaseError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
      EXPECT_NE(message.find("\"" + path + "\""), std::string::npos) << message;
      // The query shows on one line, and with it the table's name.
      const std::string table = std::string(c.sql).substr(std::string(c.sql).find("from ") + 5);
      EXPECT_NE(message.find("from " + table.substr(0, table.find_first_of(" \r"))), std::string::npos) << message;
      EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos) << message;
    }
    // The connection serves the next query as before.
    EXPECT_EQ(provider->select("select fname from plain", {}).rows.size(), 1u);
  }
}

TEST_F(QueryLimitsTest, InMemoryDatabaseIsBoundToo) {
  const SqliteDb db = open_sqlite(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "a test database");
  const char* value_of_gigabytes =
      "with recursive r(x) as (select 'ab' union all select x || x from r where length(x) < 1e9) "
      "select max(length(x)) from r";
  try {
    run_select(db.get(), value_of_gigabytes, {}, "memory");
    ADD_FAILURE() << "not stopped";
  } catch (const DatabaseError& error) {
    EXPECT_NE(std::string(error.what()).find("needs more than 4 MiB of memory"), std::string::npos) << error.what();
  }
}

// A CSV table is held in memory by SQLite: a file past the limit is refused
// before it is read, and a table that outgrows the limit while it is stored
// is an error naming the line where it did.
TEST_F(QueryLimitsTest, CsvTablesPastTheMemoryLimitAreRefused) {
  const std::string big = dir_.write("big.csv", "fname,line,item,cntnt\n" + std::string(5 << 20, 'x') + ",1,1,2\n");
  expect_throws_naming<DatabaseError>([&] { Provider::open(system_files(), build_connection_string(big)); },
                                      {"database \"" + big + "\" is larger than 4 MiB, the most a table may hold"});
  std::string rows = "fname,line,item,cntnt\n";
  // Long names: the index on fname holds each a second time.
  for (int i = 0; rows.size() < (3u << 20) + (1u << 19); ++i) rows += std::string(300, 'f') + std::to_string(i) + ",1,1,5\n";
  const std::string many = dir_.write("many.csv", rows);
  expect_throws_naming<DatabaseError>([&] { Provider::open(system_files(), build_connection_string(many)); },
                                      {many + " line ", ": the row cannot be stored: the table needs more than 4 MiB of memory"});
}

TEST_F(QueryLimitsTest, LimitsLeaveOrdinaryQueriesAlone) {
  const SqliteDb db = open_sqlite(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "a test database");
  // 10 000 rows of 100 bytes: far below the test's limits.
  const RowSet rows = run_select(
      db.get(),
      "with recursive r(x) as (select 1 union all select x + 1 from r where x < 10000) "
      "select x, printf('%100d', x) from r",
      {}, "memory");
  EXPECT_EQ(rows.rows.size(), 10000u);
}

}  // namespace
}  // namespace kelvane
