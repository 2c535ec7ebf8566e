// The query of one run's rows: the same rows, in the table's order, as a
// read of the whole table selected by text, for every column type and kind
// of table, with an index on the run column or without; and the index
// serves it where there is one.
#include "run_filter.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "connection_string.h"
#include "connection.h"
#include "scratch_dir.h"
#include "file_system.h"
#include "value.h"

namespace kelvane {
namespace {

void execute(sqlite3* db, const std::string& sql) {
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db) << "\n" << sql;
}

struct Database {
  testing::ScratchDir dir;
  sqlite3* db = nullptr;
  explicit Database(const std::string& sql) {
    EXPECT_EQ(sqlite3_open(dir.file("plan.sqlite").c_str(), &db), SQLITE_OK);
    execute(db, sql);
  }
  ~Database() { sqlite3_close(db); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
};

// Run values of every type and the texts SQL and value_text disagree on:
// 7.0 reads "7", 0.1 + 0.2 more digits than SQL writes, 2^53 + 1 no REAL.
constexpr const char* kRunValues[] = {
    "7",      "'7'",    "7.0",   "' 7'",   "NULL",      "''",          "2.5",   "'2.5'",
    "0.1 + 0.2",       "'0.30000000000000004'",         "9007199254740993", "9007199254740992.0",
    "1e999",  "-1e999", "cast('7' as blob)",            "'base case'", "-0.0",  "1e20",
    "'1e+20'", "8",     "'07'",  "0",      "'inf'"};

constexpr const char* kRunIds[] = {"7",   "8",   "2.5", "0.30000000000000004", "0.3", "9007199254740993",
                                   "9007199254740992", "inf", "-inf", "1e+20", "-0", "0", "base case", " 7",
                                   "07",  ""};

// The table `plan` of one row per run value, the row's number in fname,
// made as `make` says from a table `rows`.
std::string table_sql(const std::string& run_declared, const std::string& make) {
  std::string sql = "create table rows (fname text, run " + run_declared + ");";
  int number = 0;
  for (const char* value : kRunValues)
    sql += "insert into rows values ('r" + std::to_string(++number) + "', " + value + ");";
  return sql + make;
}

// The fnames of the rows whose run reads as `id` or is shared, in order.
std::vector<std::string> selected(const RowSet& rows, const std::string& id) {
  std::vector<std::string> names;
  for (const auto& row : rows.rows) {
    const std::string run = value_text(row.at(1));
    if (run.empty() || run == id) names.push_back(value_text(row.at(0)));
  }
  return names;
}

TEST(RunFilter, TheRowsOfAReadOfTheWholeTableInItsOrder) {
  const char* declared[] = {"", "text", "integer", "real", "numeric"};
  const char* made[] = {
      "create table plan as select * from rows;",
      "create table plan as select * from rows; create index plan_run on plan(run);",
      // Scanned in rowid order no longer: an index on a new table's rows
      // in another order, and the kinds of table without a rowid.
      "create table plan (fname text, run); insert into plan select * from rows order by fname desc;"
      "create index plan_run on plan(run);",
      "create view plan as select * from rows;",
      "create table plan (fname text primary key, run) without rowid; insert into plan select * from rows;"
      "create index plan_run on plan(run);",
      "create table plan (fname text, run, rowid); insert into plan select *, 0 from rows order by fname desc;",
  };
  for (const char* type : declared) {
    for (const char* make : made) {
      SCOPED_TRACE(std::string("run ") + type + "; " + make);
      Database database(table_sql(type, make));
      Connection connection{system_files()};
      connection.set_connection_string(build_connection_string(database.dir.file("plan.sqlite")));
      connection.Open();
      Provider& provider = connection.provider();
      const RowSet whole = provider.select("select fname, run from plan", {});
      const std::vector<std::string> columns = provider.select("select * from plan limit 0", {}).columns;
      for (const char* id : kRunIds) {
        SCOPED_TRACE(std::string("--run=") + id);
        const RunFilter filter = run_filter(provider, "plan", columns, "run", id);
        const RowSet own = provider.select("select fname, run from plan" + filter.sql, filter.params);
        EXPECT_EQ(selected(own, id), selected(whole, id));
      }
    }
  }
}

// The query plan's lines for the run's query with its parameters bound.
std::vector<std::string> query_plan(sqlite3* db, const RunFilter& filter) {
  const std::string sql = "explain query plan select fname from plan" + filter.sql;
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  for (std::size_t i = 0; i < filter.params.size(); ++i)
    sqlite3_bind_text(statement, static_cast<int>(i) + 1, filter.params[i].c_str(), -1, SQLITE_TRANSIENT);
  std::vector<std::string> lines;
  while (sqlite3_step(statement) == SQLITE_ROW)
    lines.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 3)));
  sqlite3_finalize(statement);
  return lines;
}

TEST(RunFilter, AnIndexOnTheRunColumnServesIt) {
  for (const char* type : {"", "text", "integer", "real", "numeric"}) {
    // Large enough that a scan would cost more than the lookups.
    Database database(std::string("create table plan (fname text, run ") + type +
                      "); create index plan_run on plan(run);"
                      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000)"
                      "insert into plan select 'f', i % 200 from n; analyze;");
    for (const char* id : {"7", "2.5", "base case", "-0", "inf"}) {
      SCOPED_TRACE(std::string("run ") + type + " --run=" + id);
      const std::vector<std::string> plan = query_plan(database.db, indexed_run_filter("run", id));
      ASSERT_FALSE(plan.empty());
      int searches = 0;
      for (const std::string& line : plan) {
        EXPECT_EQ(line.find("SCAN plan"), std::string::npos) << line;
        if (line.find("SEARCH plan USING INDEX plan_run") != std::string::npos) ++searches;
      }
      EXPECT_GE(searches, 4);  // NULL, '', the text, the bytes, and the numbers
    }
  }
}

}  // namespace
}  // namespace kelvane
