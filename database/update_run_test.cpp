// The update run's walk over a change table, with the rewrite recorded
// instead of done.
#include "update_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "connection_string.h"
#include "database_errors.h"
#include "params_tables.h"

namespace kelvane {
namespace {

using Change = std::tuple<std::string, std::int32_t, std::int32_t, std::string>;

// Stands in for the window: run_update calls it step by step, and it counts connects and keeps the
// change rows instead of rewriting a file. `connection` must be set before the run, because
// connect_database uses it unchecked.
struct RecordingDriver : UpdateRunDriver {
  std::string table;
  int connects = 0;
  bool names_shown = false;
  std::vector<Change> changes;

  void connect_database() override {
    ++connects;
    connection->set_connection_string(build_connection_string(testing::kParamsMdb));
    connection->Open();
  }
  std::string table_name() override { return table; }
  void file_names_ready() override { names_shown = true; }
  void apply_change(const ChangeRow& row) override {
    changes.emplace_back(row.fname, row.line, row.item, row.cntnt);
  }

  Connection* connection = nullptr;
};

// One run's set of objects. access_con is declared first because both queries are built on it;
// members are destroyed in reverse order, so it also outlives them.
struct TableRun {
  Connection access_con;
  Query hq1{access_con};
  Query hq2{access_con};
  RecordingDriver driver;

  explicit TableRun(std::string table) {
    driver.table = std::move(table);
    // The driver keeps the address of this object's own connection, so a copied or moved TableRun
    // would still point at the first one's.
    driver.connection = &access_con;
  }
  void go() { run_update(access_con, hq1, hq2, driver); }
};

// The rows of one file, in the order the run applied them.
std::vector<Change> changes_of(const std::vector<Change>& changes, const std::string& fname) {
  std::vector<Change> of_file;
  // copy_if keeps the order of its input, so the order of line and item can be checked per file,
  // whatever order the files came in.
  std::copy_if(changes.begin(), changes.end(), std::back_inserter(of_file),
               [&fname](const Change& change) { return std::get<0>(change) == fname; });
  return of_file;
}

TEST(UpdateRun, AppliesEachFilesRowsInOrderOfLineThenItem) {
  TableRun run("cdypflan");
  run.go();
  EXPECT_EQ(run.driver.connects, 1);
  EXPECT_TRUE(run.driver.names_shown);
  EXPECT_EQ(run.driver.changes.size(), 5u);
  EXPECT_EQ(changes_of(run.driver.changes, "para1.txt"),
            (std::vector<Change>{{"para1.txt", 1, 2, "-3"}, {"para1.txt", 2, 1, "7.5"},
                                 {"para1.txt", 2, 3, "100"}}));
  // hq1 still holds the name query after the run: three distinct files, of which para1.txt
  // accounts for three of the five changes.
  EXPECT_EQ(run.hq1.row_count(), 3u);
  EXPECT_TRUE(run.hq2.Active());

  run.go();  // a second run connects no more and applies everything again
  EXPECT_EQ(run.driver.connects, 1);
  // The recorder is not cleared between runs, so five more changes make ten.
  EXPECT_EQ(run.driver.changes.size(), 10u);
}

TEST(UpdateRun, BindsNamesThatMeanSomethingInSql) {
  TableRun run("[special names]");
  run.go();
  // The name query has no "order by", so the order of the files is not part of the check. Sorting
  // the tuples puts them in order of file name first.
  std::sort(run.driver.changes.begin(), run.driver.changes.end());
  EXPECT_EQ(run.driver.changes,
            (std::vector<Change>{{"Pflanzen_\xC3\xA4\xC3\xB6\xC3\xBC.txt", 3, 2, "\xCF\x80\xE2\x89\x88" "3.14"},
                                 {"o'brien.txt", 1, 1, "1"},
                                 {"quote\"d.txt", 2, 1, "2"},
                                 {"semi;colon.txt", 4, 1, "4"}}));
}

TEST(UpdateRun, NullsReadAsZeroAndEmptyText) {
  TableRun run("changes");
  run.go();
  // Rows come in order of line, so the one whose line reads as 0 is expected at the front.
  const std::vector<Change> a = changes_of(run.driver.changes, "a.txt");
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0], (Change{"a.txt", 0, 2, "5"}));
  EXPECT_EQ(changes_of(run.driver.changes, "b.txt"),
            (std::vector<Change>{{"b.txt", 1, 2, "-1.5"}, {"b.txt", 2, 0, "6"}, {"b.txt", 3, 1, ""}}));
}

TEST(UpdateRun, EmptyTableAppliesNothing) {
  TableRun run("empty_changes");
  run.go();
  // file_names_ready comes before the loop over the files, so it is called even when the name
  // query gives no rows.
  EXPECT_TRUE(run.driver.names_shown);
  EXPECT_TRUE(run.driver.changes.empty());
}

TEST(UpdateRun, TableErrorsEndTheRunBeforeAnyChange) {
  for (const char* table : {"nosuch", "no_item_col", "text_numbers"}) {
    SCOPED_TRACE(table);
    TableRun run(table);
    EXPECT_ANY_THROW(run.go());
    if (std::string(table) == "text_numbers") {
      // Text lines sort " 3", "2", "x": the first two convert, "x" ends the run.
      EXPECT_EQ(run.driver.changes.size(), 2u);
    } else {
      // The name query asks for fname alone, so a missing item column shows at the latest when the
      // rows of the first file are queried, which is still before apply_change.
      EXPECT_TRUE(run.driver.changes.empty());
    }
  }
}

}  // namespace
}  // namespace kelvane
