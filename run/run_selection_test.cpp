// Selecting one run's rows from a table with a run column: the run's own
// rows and the shared ones, compared as text, and the errors that name --run.
#include "run_selection.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

#include "connection_string.h"
#include "database_errors.h"
#include "expect_error.h"
#include "run_rows.h"
#include "run_test_kit.h"
#include "scratch_dir.h"
#include "file_system.h"

namespace kelvane {
namespace {

// Checks run selection mostly from end to end: a scratch SQLite or CSV table is opened through a
// Connection, read by read_run_rows, and judged by the file names that come back or by the text of
// the error. One test feeds a RunSelection directly, since it needs only run values and no table.
void execute(const std::string& database, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
  // EXPECT rather than ASSERT, so that a failing statement still reaches the close below.
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// One row per run value: the file name tells which row was taken.
std::string runs_table(const std::string& column_name) {
  // The name is pasted in as a column definition, so "Run text" also sets a type. A bare "run" has
  // no type, and SQLite then keeps 7, '7' and 7.0 as integer, text and real, which is what the
  // comparison as text is tested on.
  return "create table plan (fname text, line integer, item integer, cntnt text, " + column_name +
         ");"
         "insert into plan values ('int7.par', 1, 1, 'a', 7);"
         "insert into plan values ('text7.par', 1, 1, 'b', '7');"
         "insert into plan values ('eight.par', 1, 1, 'c', 8);"
         "insert into plan values ('null.par', 1, 1, 'd', NULL);"
         "insert into plan values ('empty.par', 1, 1, 'e', '');"
         "insert into plan values ('named.par', 1, 1, 'f', 'base case');"
         "insert into plan values ('real7.par', 1, 1, 'g', 7.0);"
         "insert into plan values ('spaced.par', 1, 1, 'h', ' 7');";
}

// Keeps the order of the files, so the comparisons below check the order as well as the choice of
// rows.
std::vector<std::string> names_of(const RunRows& run) {
  std::vector<std::string> names;
  for (const FileRows& file : run.files) names.push_back(file.fname);
  return names;
}

struct Opened {
  testing::ScratchDir dir;
  Connection connection{system_files()};
  explicit Opened(const std::string& sql) {
    execute(dir.file("plan.sqlite"), sql);
    connection.set_connection_string(build_connection_string(dir.file("plan.sqlite")));
    connection.Open();
  }
};

TEST(RunSelection, RowsOfTheRunAndSharedRows) {
  const struct {
    const char* column;
    std::optional<std::string> run_id;
    std::vector<std::string> names;
  } cases[] = {
      // 7, "7" and 7.0 are one run; " 7" is another
      {"run", "7", {"int7.par", "text7.par", "null.par", "empty.par", "real7.par"}},
      {"RUN", "8", {"eight.par", "null.par", "empty.par"}},             // the column in any case
      {"Run text", "base case", {"null.par", "empty.par", "named.par"}},
  };
  for (const auto& each : cases) {
    // Every case here needs a run id, as it is dereferenced without a check.
    SCOPED_TRACE(each.column + std::string(" --run=") + *each.run_id);
    Opened table(runs_table(each.column));
    EXPECT_EQ(names_of(read_run_rows(table.connection.provider(), "plan", each.run_id)), each.names);
  }
}

TEST(RunSelection, ErrorsNameRunAndListTheRuns) {
  // Both tables live for the whole test, because the cases point to their providers.
  Opened with_runs(runs_table("run"));
  Opened without_runs("create table plan (fname text, line integer, item integer, cntnt text);"
                      "insert into plan values ('a.par', 1, 1, 'x');");
  const struct {
    Provider* provider;
    std::optional<std::string> run_id;
    // Fragments that must all appear in the message. Run 7 has three rows but stands once in "7,
    // 8, base case"; the fragment stops there, so what follows in the list is not checked.
    std::vector<std::string_view> named;
  } cases[] = {
      // The first runs in the table's order, each once.
      {&with_runs.connection.provider(), std::nullopt, {"\"plan\"", "--run=ID", "7, 8, base case"}},
      {&with_runs.connection.provider(), "9", {"--run=9", "no rows for run 9", "7, 8, base case"}},
      {&without_runs.connection.provider(), "7", {"--run=7", "\"plan\" has no run column"}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.run_id.value_or("no --run"));
    try {
      read_run_rows(*each.provider, "plan", each.run_id);
      // Reached only when the read did not throw. An error of another type passes the catch below
      // and fails the test too.
      ADD_FAILURE() << "no error";
    } catch (const RunSelectionError& error) {
      for (std::string_view named : each.named) EXPECT_NE(std::string(error.what()).find(named), std::string::npos) << error.what();
    }
  }
  // Without a run column and without --run, every row is the run's.
  EXPECT_EQ(names_of(read_run_rows(without_runs.connection.provider(), "plan")), std::vector<std::string>{"a.par"});
}

// A run reads its own rows and the shared ones: a damaged row of another
// run stops that run, not this one.
TEST(RunSelection, ADamagedRowOfAnotherRunStopsOnlyThatRun) {
  // SQLite lets 'x' into the integer column line: text that does not look like a number is stored
  // as it is.
  Opened table(runs_table("run") + "insert into plan values ('bad.par', 'x', 1, 'i', 8);");
  EXPECT_EQ(names_of(read_run_rows(table.connection.provider(), "plan", "7")),
            (std::vector<std::string>{"int7.par", "text7.par", "null.par", "empty.par", "real7.par"}));
  // Run 8 takes the damaged row as its own, so the read has to fail, naming the column and the
  // value.
  try {
    read_run_rows(table.connection.provider(), "plan", "8");
    ADD_FAILURE() << "no error";
  } catch (const std::exception& error) {
    EXPECT_NE(std::string(error.what()).find("column \"line\": \"x\" is not an integer"), std::string::npos)
        << error.what();
  }
}

// A bad row of the run's own is said as the whole table's read says it:
// numbered among all the table's rows, with the table named as a field.
TEST(RunSelection, ABadRowOfTheRunIsNumberedAsTheTableNumbersIt) {
  Opened table(
      "create table plan (fname text, line integer, item integer, cntnt text, run);"
      "insert into plan values ('a.par', 1, 1, 'x', 1);"
      "insert into plan values ('b.par', 1, 1, 'y', 2);"
      "insert into plan values ('c.par', 1, 1, 'z' || char(0) || 'q', 2);");
  try {
    read_run_rows(table.connection.provider(), "plan", "2");
    ADD_FAILURE() << "no error";
  } catch (const DatabaseError& error) {
    EXPECT_NE(std::string(error.what()).find("table \"plan\" row 3: cntnt holds a NUL byte"), std::string::npos)
        << error.what();
    EXPECT_EQ(error.table(), "plan");
  }
}

TEST(RunSelection, ListsTenRunsAtMost) {
  // With a run column and no run id, finish() throws whatever rows were seen, which brings out the
  // list.
  RunSelection selection("plan", true, std::nullopt);
  // Of the thirty ids the first eleven are kept: ten are printed and the eleventh gives the dots.
  for (std::int64_t run = 1; run <= 30; ++run) selection.selects(Value{run});
  testing::expect_throws_naming<RunSelectionError>([&] { selection.finish(); },
                                                   {"its runs: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, ..."});
}

TEST(RunSelection, CsvTableWithRunColumn) {
  testing::ScratchDir dir;
  const std::string csv = dir.write("plan.csv",
                                    "fname,line,item,cntnt,Run\n"
                                    "a.par,1,1,x,1\n"
                                    "shared.par,1,1,y,\n"
                                    "b.par,1,1,z,2\n");
  Connection connection{system_files()};
  connection.set_connection_string(build_connection_string(csv));
  connection.Open();
  EXPECT_EQ(names_of(read_run_rows(connection.provider(), "plan", "2")),
            (std::vector<std::string>{"shared.par", "b.par"}));
}

}  // namespace
}  // namespace kelvane
