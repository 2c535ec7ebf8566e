// The update run's walk over a change table, with the rewrite recorded
// instead of done.
#include "update_run.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <tuple>

#include "connection_string.h"
#include "database_errors.h"
#include "expect_error.h"
#include "fault_injecting_files.h"
#include "file_errors.h"
#include "file_bytes.h"
#include "params_tables.h"
#include "scratch_dir.h"
#include "file_system.h"

namespace kelvane {
namespace {

using Change = std::tuple<std::string, std::int32_t, std::int32_t, std::string>;

// `names_shown` is kept apart from the count so that a table with no rows, told as 0 names,
// differs from a run that never told its names.
struct RecordingObserver : RunObserver {
  std::size_t names = 0;
  bool names_shown = false;
  void names_read(const std::string&, const RowSet& read) override {
    names_shown = true;
    names = read.rows.size();
  }
};

// Only the rewrite is replaced by a record: the lock, the check and the backup in `walk_files`
// still go through `system_files()`. `apply_rows` and `waits` stay those of the base class.
struct RecordingWork : FileWork {
  FileSystem& files() override { return system_files(); }
  std::vector<Change> changes;
  void apply_change(const std::string& fname, const ChangeRow& row) override {
    changes.emplace_back(fname, row.line, row.item, row.cntnt);
  }
};

// `table` holds a reference to `access_con` and a callback that captures `this`, so `access_con`
// must be declared before it, and a TableRun must not be copied or moved. The callback reads
// `database` only when it connects, so a test may set another path between the constructor and the
// first `go()`.
struct TableRun {
  std::string database = std::string(KELVANE_TEST_DATA) + "/params.mdb";
  int connects = 0;
  Connection access_con{system_files()};
  RecordingObserver observer;
  RecordingWork work;
  RunTable table;

  explicit TableRun(std::string table_name)
      : table{access_con,
              [this] {
                // `open_table` calls this only while the connection is not open, so the count
                // shows whether a later run used the same connection again.
                ++connects;
                access_con.set_connection_string(build_connection_string(database));
                access_con.Open();
              },
              [name = std::move(table_name)] { return name; }} {}
  // The table is opened first because `read_change_table` needs an open connection.
  void go() {
    const std::string name = open_table(table);
    // The whole table is read as the walk's argument, so an error in reading leaves `work.changes`
    // empty.
    walk_files(read_change_table(table, name, {}, observer, system_files()), observer, work);
  }
};

// The rows of one file, in the order the run applied them.
std::vector<Change> changes_of(const std::vector<Change>& changes, const std::string& fname) {
  std::vector<Change> of_file;
  // `copy_if` keeps the relative order, so a comparison with the result checks the order of rows
  // within one file and leaves the order of the files open.
  std::copy_if(changes.begin(), changes.end(), std::back_inserter(of_file),
               [&fname](const Change& change) { return std::get<0>(change) == fname; });
  return of_file;
}

TEST(UpdateRun, AppliesEachFilesRowsInOrderOfLineThenItem) {
  TableRun run("cdypflan");
  run.go();
  EXPECT_EQ(run.connects, 1);
  EXPECT_TRUE(run.observer.names_shown);
  // Three rows of para1.txt and one each of the two other files.
  EXPECT_EQ(run.work.changes.size(), 5u);
  EXPECT_EQ(changes_of(run.work.changes, "para1.txt"),
            (std::vector<Change>{{"para1.txt", 1, 2, "-3"}, {"para1.txt", 2, 1, "7.5"},
                                 {"para1.txt", 2, 3, "100"}}));
  // Five rows, but three distinct file names: the observer is told the names, not the rows.
  EXPECT_EQ(run.observer.names, 3u);

  run.go();  // a second run connects no more and applies everything again
  EXPECT_EQ(run.connects, 1);
  // `work` is not emptied between runs, so the second run's 5 changes come on top of the first 5.
  EXPECT_EQ(run.work.changes.size(), 10u);
}

TEST(UpdateRun, BindsNamesThatMeanSomethingInSql) {
  // The table name has a blank and brackets, and the file names an apostrophe, a double quote and
  // a semicolon, which would break a query that pasted them in as bare text.
  TableRun run("[special names]");
  run.go();
  // Sorting makes the check independent of the order of files. Tuples compare by name first, and
  // by bytes, so the capital P comes before the lower-case names.
  std::sort(run.work.changes.begin(), run.work.changes.end());
  EXPECT_EQ(run.work.changes,
            (std::vector<Change>{{"Pflanzen_\xC3\xA4\xC3\xB6\xC3\xBC.txt", 3, 2, "\xCF\x80\xE2\x89\x88" "3.14"},
                                 {"o'brien.txt", 1, 1, "1"},
                                 {"quote\"d.txt", 2, 1, "2"},
                                 {"semi;colon.txt", 4, 1, "4"}}));
}

TEST(UpdateRun, NullsReadAsZeroAndEmptyText) {
  TableRun run("changes");
  run.go();
  const std::vector<Change> a = changes_of(run.work.changes, "a.txt");
  ASSERT_EQ(a.size(), 3u);
  // A line read as 0 comes before lines from 1 on, so this row is the first one applied to the
  // file.
  EXPECT_EQ(a[0], (Change{"a.txt", 0, 2, "5"}));
  EXPECT_EQ(changes_of(run.work.changes, "b.txt"),
            (std::vector<Change>{{"b.txt", 1, 2, "-1.5"}, {"b.txt", 2, 0, "6"}, {"b.txt", 3, 1, ""}}));
}

TEST(UpdateRun, EmptyTableAppliesNothing) {
  TableRun run("empty_changes");
  run.go();
  // `read_change_table` tells the names even when there are none; the walk then has no file to
  // turn to.
  EXPECT_TRUE(run.observer.names_shown);
  EXPECT_TRUE(run.work.changes.empty());
}

TEST(UpdateRun, TableErrorsEndTheRunBeforeAnyChange) {
  using Call = std::function<void()>;
  // The expected exception type is a template argument and cannot be stored as data, so each case
  // carries a function that makes its own check.
  const struct {
    const char* table;
    std::function<void(const Call&)> expect_error;
  } cases[] = {
      {"nosuch",
       [](const Call& go) {
         testing::expect_throws_naming<TableNotFoundError>(go, {"table \"nosuch\" not found in \"", "params.mdb\"",
                                                                "its tables are \"big\", \"cdypflan\""});
       }},
      {"no_item_col",
       [](const Call& go) {
         // The read itself fails with a ColumnNotFoundError, which names no table; the run turns
         // it into a DatabaseError with the table and the needed columns added.
         testing::expect_throws_naming<DatabaseError>(
             go, {"table \"no_item_col\" in \"", "has no column \"item\"", "needs the columns fname, line, item and cntnt"});
       }},
      {"text_numbers",
       [](const Call& go) {
         testing::expect_throws_naming<ConversionError>(go, {"column \"line\": \"x\" is not an integer"});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    TableRun run(c.table);
    c.expect_error([&] { run.go(); });
    // The rows are read, and converted, before any is applied: a line "x"
    // ends the run before the rows " 3" and "2" are applied.
    EXPECT_TRUE(run.work.changes.empty());
  }
}

// A file that must not be rewritten is refused before its backup is made,
// so that it gains no ".bak" and no row reaches it.
TEST(UpdateRun, RefusedFileGetsNoBackup) {
  testing::ScratchDir dir;
  const std::string read_only = dir.write("read_only.txt", "1\r\n");
  ASSERT_EQ(::chmod(read_only.c_str(), 0444), 0);
  // A FIFO is no regular file, and a plain open for reading waits until a writer comes, so the
  // refusal has to come before anything opens it that way.
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(dir.file("plan.sqlite").c_str(), &db), SQLITE_OK);
  // The paths are pasted into the SQL text, which works as long as the scratch folder's path has
  // no apostrophe.
  const std::string sql = "create table ro (fname text, line integer, item integer, cntnt text);"
                          "insert into ro values ('" + read_only + "', 1, 1, '2');"
                          "create table fifo (fname text, line integer, item integer, cntnt text);"
                          "insert into fifo values ('" + dir.file("fifo") + "', 1, 1, '2');";
  // EXPECT rather than ASSERT: after a failure the test goes on, so the database is still closed.
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
  for (const auto& [table, fname] : {std::pair{"ro", read_only}, std::pair{"fifo", dir.file("fifo")}}) {
    SCOPED_TRACE(table);
    TableRun run(table);
    run.database = dir.file("plan.sqlite");
    EXPECT_THROW(run.go(), RefusedFileError);
    EXPECT_TRUE(run.work.changes.empty());
    EXPECT_FALSE(std::filesystem::exists(fname + ".bak"));
  }
  // The mode alone does not show that the bytes stayed, so they are compared too.
  EXPECT_EQ(testing::read_bytes(read_only), "1\r\n");
}

// The backup is finished by the file's first rewrite, or by the walk where
// no rewrite finished it: a failed rewrite and a run stopped before the
// file both leave the file's backup, as a restore after the run expects.
TEST(UpdateRun, FileGetsItsBackupWhenItsRewriteFailsOrNeverComes) {
  // The error is a plain runtime_error, none of the program's own types, so the backup must be
  // finished whatever type a rewrite throws.
  struct FailingWork : FileWork {
    FileSystem& files() override { return system_files(); }
    void apply_change(const std::string&, const ChangeRow&) override { throw std::runtime_error("disk full"); }
  };
  testing::ScratchDir dir;
  const std::string crop = dir.write("crop.par", "a 1 2\r\n");
  dir.write("crop.par.bak", "from an earlier run\r\n");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(dir.file("plan.sqlite").c_str(), &db), SQLITE_OK);
  const std::string sql = "create table plan (fname text, line integer, item integer, cntnt text);"
                          "insert into plan values ('" + crop + "', 1, 2, '9');";
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
  for (const bool fails : {true, false}) {
    SCOPED_TRACE(fails ? "rewrite fails" : "run stopped");
    // Written anew for each case, because the case before replaced it. The old bytes show that the
    // walk makes a fresh backup and does not merely leave the existing one.
    dir.write("crop.par.bak", "from an earlier run\r\n");
    TableRun run("plan");
    run.database = dir.file("plan.sqlite");
    const std::string name = open_table(run.table);
    // The steps of `go()` are done by hand here, so that the walk can be given another work or
    // observer than the recording ones.
    const std::vector<FileRows> files = read_change_table(run.table, name, {}, run.observer, system_files());
    FailingWork failing;
    if (fails) {
      EXPECT_THROW(walk_files(files, run.observer, failing), std::runtime_error);
    } else {
      // The stop comes once the file's turn has begun.
      struct StopAfterStart : RecordingObserver {
        // The walk asks before the first file and gets false; `file_started` sets the flag, and
        // the next question, before the first row, gets true. So the backup is begun, no row is
        // applied, and the walk's last step finishes the backup.
        bool started = false;
        void file_started(std::size_t, std::size_t, const FileRows&) override { started = true; }
        bool stop_requested() override { return started; }
      } stop_after_start;
      walk_files(files, stop_after_start, run.work);
      EXPECT_TRUE(run.work.changes.empty());
    }
    EXPECT_EQ(testing::read_bytes(crop + ".bak"), "a 1 2\r\n");
    EXPECT_EQ(testing::read_bytes(crop), "a 1 2\r\n");
  }
}

// The walk's check and backup go through the file system of the work's
// rewrites: a file that only that file system holds, read-only there, is
// refused before any backup, and a writable one gets its backup there.
TEST(UpdateRun, TheWalkChecksAndBacksUpThroughTheWorksFileSystem) {
  struct WorkOnFakeDisk : RecordingWork {
    testing::FaultInjectingFiles disk;
    FileSystem& files() override { return disk; }
  };
  for (const bool read_only : {true, false}) {
    SCOPED_TRACE(read_only ? "read-only" : "writable");
    // A new disk for each case, so that no backup of one case is seen in the next.
    WorkOnFakeDisk work;
    work.disk.add_folder("/models");
    work.disk.put_file("/models/crop.par", "a 1 2\r\n", read_only ? 0444 : 0644);
    RecordingObserver observer;
    const std::vector<FileRows> files{{"/models/crop.par", {{1, 2, "9"}}, {}}};
    if (read_only) {
      EXPECT_THROW(walk_files(files, observer, work), RefusedFileError);
      EXPECT_FALSE(work.disk.bytes_of("/models/crop.par.bak").has_value());
    } else {
      walk_files(files, observer, work);
      // `bytes_of` gives an optional, so a missing backup fails this comparison as well as a wrong
      // one.
      EXPECT_EQ(work.disk.bytes_of("/models/crop.par.bak"), "a 1 2\r\n");
    }
  }
}

}  // namespace
}  // namespace kelvane

namespace kelvane {
namespace {

// The whole message is compared, so this also shows that no hint at a similar column stands
// between the column's name and the semicolon.
TEST(UpdateRun, MissingColumnsNameTheTableAndWhatItNeeds) {
  TableRun run("no_item_col");
  try {
    run.go();
    // Without this, a run that throws nothing would pass the test.
    ADD_FAILURE() << "ran";
  } catch (const DatabaseError& error) {
    EXPECT_EQ(std::string(error.what()), "table \"no_item_col\" in \"" + std::string(KELVANE_TEST_DATA) +
                                             "/params.mdb\" has no column \"item\"; a change table needs the "
                                             "columns fname, line, item and cntnt");
  }
}

}  // namespace
}  // namespace kelvane
