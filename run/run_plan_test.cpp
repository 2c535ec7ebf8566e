// The check before changing: a table with any row or file that would fail
// changes nothing, and every problem is named.
#include "run_plan.h"

#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <tuple>

#include "fault_injecting_files.h"
#include "plan_check_error.h"
#include "run_test_kit.h"
#include "file_bytes.h"
#include "params_tables.h"
#include "scratch_dir.h"

namespace kelvane {
namespace {

const std::string kCrop = "crop parameters\r\nTBASE 8.0\r\nRUE 1.25 0.5\r\n";
const std::string kSoil = "soil\r\nDEPTH 120\r\n";

TEST(CheckBeforeChanging, AnyProblemLeavesEveryFileAsItWas) {
  const struct {
    const char* name;
    std::vector<TableRow> bad_rows;  // added after good rows of both files
    std::vector<std::string> problems;
  } cases[] = {
      {"missing item", {{"crop.par", 3, 4, "1"}}, {"crop.par:3:4: line 3 has no item 4"}},
      {"line beyond the end", {{"soil.par", 9, 1, "1"}}, {"soil.par:9:1: line 9: the file has 2 lines"}},
      {"the line just after the end", {{"soil.par", 3, 1, "1"}}, {"soil.par:3:1: line 3: the file has 2 lines"}},
      {"the last line", {{"soil.par", 2, 2, "1"}}, {"soil.par:2:2: line 2 has no item 2"}},
      {"item 0", {{"soil.par", 2, 0, "1"}}, {"soil.par:2:0: line 2 has no item 0"}},
      {"missing file", {{"gone.par", 1, 1, "1"}}, {"gone.par: cannot be read ({dir}/gone.par): No such file or directory"}},
      {"read-only file", {{"ro.par", 1, 1, "2"}}, {"ro.par: has no write permission for anyone (mode 0444)"}},
      {"two problems",
       {{"gone.par", 1, 1, "1"}, {"crop.par", 2, 5, "1"}},
       {"crop.par:2:5: line 2 has no item 5", "gone.par: cannot be read ({dir}/gone.par): No such file or directory"}},
      {"every bad row of a file",
       {{"crop.par", 1, 1, "1"}, {"crop.par", 3, 1, "2"}, {"crop.par", 3, 7, "1"}, {"crop.par", 40, 1, "1"}},
       {"crop.par:1:1: line 1 has no item 1", "crop.par:3:7: line 3 has no item 7",
        "crop.par:40:1: line 40: the file has 3 lines"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchDir dir;
    const InFolder in_folder(dir.file(""));
    dir.write("crop.par", kCrop);
    dir.write("soil.par", kSoil);
    dir.write("ro.par", "1\r\n");
    ASSERT_EQ(::chmod(dir.file("ro.par").c_str(), 0444), 0);
    std::vector<TableRow> rows{{"crop.par", 2, 1, "9.5"}, {"soil.par", 2, 1, "80"}};
    rows.insert(rows.end(), c.bad_rows.begin(), c.bad_rows.end());
    write_change_table("plan.sqlite", rows);
    FileRun run("plan.sqlite");
    try {
      run.go();
      ADD_FAILURE() << "the run went through";
    } catch (const PlanCheckError& error) {
      std::vector<std::string> problems = error.problems();
      std::sort(problems.begin(), problems.end());
      // A file that is not there is named with the full path that was tried.
      std::vector<std::string> expected = c.problems;
      for (std::string& problem : expected) {
        if (const auto at = problem.find("{dir}"); at != std::string::npos)
          problem.replace(at, 5, std::filesystem::current_path().string());
      }
      EXPECT_EQ(problems, expected) << error.what();
    }
    EXPECT_EQ(testing::read_bytes("crop.par"), kCrop);
    EXPECT_EQ(testing::read_bytes("soil.par"), kSoil);
    EXPECT_EQ(run.waits.rewrites, 0);
    for (const char* name : {"crop.par.bak", "soil.par.bak", "ro.par.bak"})
      EXPECT_FALSE(std::filesystem::exists(name)) << name;
    // The report's record: every row, none applied.
    for (const FileRecord& file : run.record)
      for (const RowRecord& row : file.rows) EXPECT_NE(row.status, RowStatus::kApplied);
  }
}

TEST(CheckBeforeChanging, MessageListsTwentyProblemsThenCounts) {
  const struct {
    std::size_t problems;
    std::size_t lines;
    const char* first_line;
    const char* last_line;
  } cases[] = {
      {1, 1, "nothing was changed: p0", "nothing was changed: p0"},
      {2, 3, "2 problems found; nothing was changed:", "p1"},
      {20, 21, "20 problems found; nothing was changed:", "p19"},
      {25, 22, "25 problems found; nothing was changed:", "and 5 more"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problems);
    std::vector<std::string> problems;
    for (std::size_t i = 0; i < c.problems; ++i) problems.push_back("p" + std::to_string(i));
    const PlanCheckError error(problems, {});
    ASSERT_EQ(error.lines().size(), c.lines);
    EXPECT_EQ(error.lines().front(), c.first_line);
    EXPECT_EQ(error.lines().back(), c.last_line);
    EXPECT_EQ(error.problems().size(), c.problems);
  }
}

// The plan says what each row does: old and new text where it applies, and
// for a row after a failing row of the same file, what it would do without
// the failing one.
TEST(RunPlan, EachRowsOldTextOrProblem) {
  testing::ScratchDir dir;
  const std::string crop = dir.write("crop.par", kCrop);
  const FileRows file{
      crop, {{2, 1, "9.5"}, {3, 1, "1.5 2"}, {3, 3, "0.7"}, {3, 9, "1"}, {1, 1, "3"}, {3, 2, "4"}}, {}};
  const FileRecord record = plan_file_rows(system_files(), file);
  ASSERT_EQ(record.rows.size(), 6u);
  const struct {
    RowStatus status;
    const char* old_text;
    const char* outcome;
  } expected[] = {
      {RowStatus::kWouldApply, "8.0", "would apply"},
      {RowStatus::kWouldApply, "1.25", "would apply"},
      {RowStatus::kWouldApply, "0.5", "would apply"},  // item 3 after "1.5 2" took items 1 and 2
      {RowStatus::kFailed, "", "line 3 has no item 9"},
      {RowStatus::kFailed, "", "line 1 has no item 1"},
      {RowStatus::kWouldApply, "2", "would apply"},  // the failing rows left out
  };
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(record.rows[i].status, expected[i].status);
    EXPECT_EQ(record.rows[i].old_text, expected[i].old_text);
    EXPECT_EQ(outcome_text(record.rows[i]), expected[i].outcome);
  }
  EXPECT_EQ(plan_line(record, record.rows[0]), crop + ":2:1: 8.0 -> 9.5");
  EXPECT_EQ(plan_line(record, record.rows[3]), crop + ":3:9: line 3 has no item 9");
  EXPECT_EQ(testing::read_bytes(crop), kCrop);
}


// A table with the optional column, spelt "Expect": NULL where `expect` is
// nothing.
using ExpectRow = std::tuple<std::string, int, int, std::string, std::optional<std::string>>;

void write_expect_table(const std::string& path, const std::vector<ExpectRow>& rows) {
  std::string sql = "create table plan (fname text, line integer, item integer, cntnt text, Expect text);";
  for (const auto& [fname, line, item, cntnt, expect] : rows)
    sql += "insert into plan values (" + sql_text(fname) + ", " + std::to_string(line) + ", " +
           std::to_string(item) + ", " + sql_text(cntnt) + ", " + (expect ? sql_text(*expect) : "NULL") + ");";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// `expect` is compared with the item's text in the file as it was before the
// run, also for a row whose item an earlier row has changed; one mismatch
// changes nothing at all.
TEST(CheckBeforeChanging, ExpectedTextsMatchTheFileAsItWas) {
  testing::ScratchDir dir;
  const InFolder in_folder(dir.file(""));
  dir.write("crop.par", kCrop);
  dir.write("soil.par", kSoil);
  std::vector<ExpectRow> rows{{"crop.par", 2, 1, "9.5", "8.0"},
                              {"crop.par", 2, 1, "9.6", "8.0"},  // not "9.5": the file as it was
                              {"crop.par", 3, 1, "1.3", "1.30"},  // the file holds 1.25
                              {"crop.par", 3, 2, "0.6", std::nullopt},
                              {"soil.par", 2, 1, "80", ""}};
  write_expect_table("plan.sqlite", rows);
  FileRun run("plan.sqlite");
  try {
    run.go();
    ADD_FAILURE() << "the run went through";
  } catch (const PlanCheckError& error) {
    EXPECT_EQ(error.problems(), std::vector<std::string>{"crop.par:3:1: expected \"1.30\", found \"1.25\": the file changed since the table was written"});
  }
  EXPECT_EQ(testing::read_bytes("crop.par"), kCrop);
  EXPECT_EQ(testing::read_bytes("soil.par"), kSoil);
  EXPECT_EQ(run.waits.rewrites, 0);
  EXPECT_FALSE(std::filesystem::exists("crop.par.bak"));
  EXPECT_FALSE(std::filesystem::exists("soil.par.bak"));
  // The dry run's line and the report's outcome say the same.
  ASSERT_EQ(run.record.size(), 2u);
  EXPECT_EQ(plan_line(run.record[0], run.record[0].rows[2]),
            "crop.par:3:1: expected \"1.30\", found \"1.25\": the file changed since the table was written");

  std::get<4>(rows[2]) = "1.25";
  write_expect_table("plan2.sqlite", rows);
  FileRun fixed("plan2.sqlite");
  fixed.go();
  EXPECT_EQ(testing::read_bytes("crop.par"), "crop parameters\r\nTBASE 9.6\r\nRUE 1.3 0.6\r\n");
  EXPECT_EQ(testing::read_bytes("soil.par"), "soil\r\nDEPTH 80\r\n");
}

// A new text holding a control character would add or remove lines: the
// check names the row, and nothing is changed.
TEST(CheckBeforeChanging, ControlCharactersInANewTextAreNamed) {
  testing::ScratchDir dir;
  const InFolder in_folder(dir.file(""));
  dir.write("crop.par", kCrop);
  write_change_table("plan.sqlite", {{"crop.par", 2, 1, "7\nevil 5"}, {"crop.par", 3, 1, "8"}});
  FileRun run("plan.sqlite");
  try {
    run.go();
    ADD_FAILURE() << "the run went through";
  } catch (const PlanCheckError& error) {
    ASSERT_EQ(error.problems().size(), 1u);
    EXPECT_EQ(error.problems().front().rfind("crop.par:2:1: the new text \"7\\nevil 5\" holds a line feed (LF)", 0),
              0u)
        << error.what();
  }
  EXPECT_EQ(testing::read_bytes("crop.par"), kCrop);
  EXPECT_FALSE(std::filesystem::exists("crop.par.bak"));
}

// The check before changing asks the file seam, on which the fake's user
// is not root: its rights bind, and none of its files is on the real disk.
TEST(CheckBeforeChanging, RefusesWhatTheFileSeamForbids) {
  const struct {
    const char* name;
    std::function<void(testing::FaultInjectingFiles&)> change;
    const char* problem;  // "": none
  } cases[] = {
      {"writable", [](testing::FaultInjectingFiles&) {}, ""},
      {"owner may not write", [](testing::FaultInjectingFiles& f) { f.put_file("/models/crop.par", kCrop, 0464); },
       "is not writable by the running user"},
      {"read-only file system", [](testing::FaultInjectingFiles& f) { f.set_read_only(true); },
       "is on a read-only file system"},
      {"folder shut", [](testing::FaultInjectingFiles& f) { ASSERT_EQ(f.set_mode("/models", 0555), 0); },
       "may not make the new file in the folder \"/models\" (Permission denied)"},
      {"missing", [](testing::FaultInjectingFiles& f) { ASSERT_EQ(f.remove("/models/crop.par"), 0); },
       "cannot be read: No such file or directory"},
      {"on the kernel's file system", [](testing::FaultInjectingFiles& f) { f.mount_kernel_file_system("/models", "proc"); },
       "names a file of the system (on the kernel's proc file system)"},
      {"a link into the kernel's file system",
       [](testing::FaultInjectingFiles& f) {
         f.put_file("/sys/crop.par", kCrop);
         f.mount_kernel_file_system("/sys", "sysfs");
         ASSERT_EQ(f.remove("/models/crop.par"), 0);
         f.put_link("/models/crop.par", "/sys/crop.par");
       },
       "names a file of the system (on the kernel's sysfs file system)"},
      {"a link to a file on its folder's file system",
       [](testing::FaultInjectingFiles& f) {
         f.put_file("/data/crop.par", kCrop);
         ASSERT_EQ(f.remove("/models/crop.par"), 0);
         f.put_link("/models/crop.par", "/data/crop.par");
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FaultInjectingFiles files;
    files.put_file("/models/crop.par", kCrop);
    c.change(files);
    const FileRecord record = plan_file_rows(files, {"/models/crop.par", {{2, 1, "9.5"}}, {}}, {});
    if (*c.problem == '\0') {
      EXPECT_EQ(record.problem, "");
    } else {
      EXPECT_NE(record.problem.find(c.problem), std::string::npos) << record.problem;
    }
  }
}

// The check before changing on the fault-injecting file system, each of its
// operations failing in turn: it asks the seam alone (the file is nowhere
// on the real disk), and a failure either refuses the file in the system's
// words or is one the check leaves to the rewrite to meet.
TEST(CheckBeforeChanging, EveryFailureOfTheFileSeamIsNamedOrLeftToTheRewrite) {
  const FileRows file{"/models/crop.par", {{2, 1, "9.5"}}, {}};
  const auto before = [] {
    testing::FaultInjectingFiles files;
    files.put_file("/models/crop.par", kCrop);
    return files;
  };
  std::vector<std::string> operations;
  {
    testing::FaultInjectingFiles files = before();
    const FileRecord record = plan_file_rows(files, file, {});
    ASSERT_EQ(record.problem, "");
    operations = files.operations();
  }
  // The user's right (beyond EACCES), whether the name is a link, the
  // name limits and what is at the backup's name: what the rewrite meets
  // anyway, and reports in its own words. Which file system the folder is
  // on, and its device: one that cannot be asked holds ordinary files.
  const std::set<std::string> left_to_the_rewrite = {"access /models/crop.par", "lstat /models/crop.par",
                                                     "name limits /models", "stat /models/crop.par.bak",
                                                     "file system of /models", "stat /models"};
  for (std::size_t failing = 1; failing <= operations.size(); ++failing) {
    for (const int error : {EIO, EACCES}) {
      testing::FaultInjectingFiles files = before();
      files.fail_operation(failing, error);
      const FileRecord record = plan_file_rows(files, file, {});
      const std::string& operation = operations[failing - 1];
      const bool not_writable = operation == "access /models/crop.par" && error == EACCES;
      SCOPED_TRACE(operation + " failed with " + std::strerror(error) + ": " + record.problem);
      ASSERT_EQ(record.rows.size(), 1u);
      if (record.problem.empty()) {
        EXPECT_TRUE(left_to_the_rewrite.contains(operation) && !not_writable);
        EXPECT_EQ(record.rows[0].status, RowStatus::kWouldApply);
        continue;
      }
      EXPECT_EQ(record.rows[0].status, RowStatus::kFailed);
      EXPECT_NE(record.problem.find(not_writable ? "is not writable by the running user" : std::strerror(error)),
                std::string::npos);
    }
  }
}

}  // namespace
}  // namespace kelvane

namespace kelvane {
namespace {

// Root may write any file but one marked with chattr: the check says which
// mark stands in the way and how to lift it.
TEST(FileProblem, NamesTheImmutableAndAppendOnlyMarks) {
  const struct {
    const char* name;
    unsigned flags;
    std::optional<std::string> problem;
  } cases[] = {
      {"immutable", FS_IMMUTABLE_FL,
       "is immutable (chattr +i): nobody, root included, may change or replace it; chattr -i removes the mark"},
      {"append-only", FS_APPEND_FL,
       "is append-only (chattr +a): it may only grow, and a rewrite replaces it; chattr -a removes the mark"},
      {"both: immutable first", FS_IMMUTABLE_FL | FS_APPEND_FL,
       "is immutable (chattr +i): nobody, root included, may change or replace it; chattr -i removes the mark"},
      {"other marks", FS_NOATIME_FL, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FaultInjectingFiles files;
    files.put_file("/d/crop.par", "TBASE 8.0\n");
    files.set_attribute_flags(c.flags);
    EXPECT_EQ(file_problem(files, "/d/crop.par"), c.problem);
  }
}

}  // namespace
}  // namespace kelvane
