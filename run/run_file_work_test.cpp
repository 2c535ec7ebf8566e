// Whole runs on real files: one pass per file, backups kept or made anew,
// and the record of what each row did.
#include "run_file_work.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "edit_errors.h"
#include "file_errors.h"
#include "forwarding_files.h"
#include "run_test_kit.h"
#include "file_bytes.h"
#include "params_tables.h"
#include "scratch_dir.h"

namespace kelvane {
namespace {

// Puts change tables and rows through to real files in scratch folders, then checks the bytes, the
// backups, the number of rewrites and the status of each row. Two tests go the whole way from an
// SQLite table through FileRun; the failure test calls RunFileWork itself, because it has to alter
// the file between check and the first write. Items are the numbers of a line: in "RUE 1.25 0.5"
// item 1 is 1.25.
const std::string kCrop = "crop parameters\r\nTBASE 8.0\r\nRUE 1.25 0.5\r\n";

std::vector<RowStatus> statuses(const RunRecord& record) {
  std::vector<RowStatus> all;
  for (const FileRecord& file : record)
    for (const RowRecord& row : file.rows) all.push_back(row.status);
  return all;
}

// One pass and row by row give the same bytes; one pass rewrites each file once.
TEST(OnePass, SameBytesOneRewritePerFile) {
  const struct {
    const char* name;
    std::vector<TableRow> rows;
    // Each row sees the line as the row before left it: "1 2" put in for item 1 makes "RUE 1 2
    // 0.5", so item 3 is then the old 0.5 and becomes 7.
    std::string crop_after;
    int one_pass_rewrites;
  } cases[] = {
      {"rows on two lines", {{"crop.par", 3, 2, "0.6"}, {"crop.par", 2, 1, "9.5"}},
       "crop parameters\r\nTBASE 9.5\r\nRUE 1.25 0.6\r\n", 1},
      {"a text that adds items", {{"crop.par", 3, 1, "1 2"}, {"crop.par", 3, 3, "7"}},
       "crop parameters\r\nTBASE 8.0\r\nRUE 1 2 7\r\n", 1},
      {"same row twice", {{"crop.par", 2, 1, "1"}, {"crop.par", 2, 1, "2"}},
       "crop parameters\r\nTBASE 2\r\nRUE 1.25 0.5\r\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool pass : {true, false}) {
      SCOPED_TRACE(pass ? "one pass" : "row by row");
      testing::ScratchDir dir;
      const InFolder in_folder(dir.file(""));
      dir.write("crop.par", kCrop);
      write_change_table("plan.sqlite", c.rows);
      FileRun run("plan.sqlite", BackupMode::kEachRun, pass);
      run.go();
      EXPECT_EQ(testing::read_bytes("crop.par"), c.crop_after);
      // Holds row by row too: a backup made before each rewrite, not once for the file, would end
      // up with the first row's change in it.
      EXPECT_EQ(testing::read_bytes("crop.par.bak"), kCrop);
      EXPECT_EQ(run.waits.rewrites, pass ? c.one_pass_rewrites : static_cast<int>(c.rows.size()));
      EXPECT_EQ(statuses(run.record), std::vector<RowStatus>(c.rows.size(), RowStatus::kApplied));
    }
  }
}

// A row that fails only while writing (the file changed after the check)
// leaves the rows before it applied and the rest not reached, in one pass
// as row by row.
TEST(OnePass, FailureWhileWritingAsRowByRow) {
  for (const bool pass : {true, false}) {
    SCOPED_TRACE(pass ? "one pass" : "row by row");
    testing::ScratchDir dir;
    const InFolder in_folder(dir.file(""));
    dir.write("crop.par", kCrop);
    FileRows file{"crop.par", {{2, 1, "9"}, {3, 2, "7"}, {3, 1, "1"}}, {}};
    CountingWaits waits;
    RunFileWork work(system_files(), waits);
    work.check({file});
    dir.write("crop.par", "crop parameters\r\nTBASE 8.0\r\nRUE 1.25\r\n");
    PendingBackup no_backup;
    work.file_started(1, no_backup);
    if (pass) {
      EXPECT_THROW(work.apply_rows(file), MissingItemError);
    } else {
      work.apply_change("crop.par", {2, 1, "9"});
      EXPECT_THROW(work.apply_change("crop.par", {3, 2, "7"}), MissingItemError);
    }
    EXPECT_EQ(testing::read_bytes("crop.par"), "crop parameters\r\nTBASE 9\r\nRUE 1.25\r\n");
    EXPECT_EQ(statuses(work.record()),
              (std::vector<RowStatus>{RowStatus::kApplied, RowStatus::kFailed, RowStatus::kNotReached}));
    EXPECT_EQ(work.record()[0].rows[1].problem, "line 3 has no item 2");
  }
}

// Counts the openings of files for reading.
struct CountingOpens : ForwardingFiles {
  CountingOpens() : ForwardingFiles(system_files()) {}
  int open_for_reading(const std::filesystem::path& path, std::unique_ptr<ReadableFile>& file) override {
    ++opens;
    return ForwardingFiles::open_for_reading(path, file);
  }
  int opens = 0;
};

// The check reads the file once for its plan; the turn carries that plan
// out, reading the file once to copy it. A file changed since is planned
// again at its turn, and the record has its rows' outcomes.
TEST(OnePass, TheTurnCarriesOutTheCheckPlan) {
  for (const bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "changed since the check" : "as checked");
    testing::ScratchDir dir;
    const InFolder in_folder(dir.file(""));
    dir.write("crop.par", kCrop);
    const FileRows file{"crop.par", {{2, 1, "9"}, {3, 2, "7"}}, {}};
    CountingWaits waits;
    CountingOpens files;
    RunFileWork work(files, waits);
    work.check({file});
    EXPECT_EQ(files.opens, 1);
    if (changed) dir.write("crop.par", "crop parameters\r\nTBASE 8.0 1\r\nRUE 1.25 0.5\r\n");
    PendingBackup no_backup;
    work.file_started(1, no_backup);
    work.apply_rows(file);
    EXPECT_EQ(files.opens, changed ? 3 : 2);
    EXPECT_EQ(testing::read_bytes("crop.par"), changed ? "crop parameters\r\nTBASE 9 1\r\nRUE 1.25 7\r\n"
                                                       : "crop parameters\r\nTBASE 9\r\nRUE 1.25 7\r\n");
    EXPECT_EQ(statuses(work.record()), std::vector<RowStatus>(2, RowStatus::kApplied));
  }
}

TEST(BackupMode, FirstKeepsTheOriginalEachMakesItAnew) {
  const struct {
    BackupMode mode;
    // The first run changes 8.0 to 9.5, so a backup made anew by the second run holds 9.5, while a
    // kept one still holds 8.0.
    std::string backup_after_second_run;
  } cases[] = {
      {BackupMode::kKeepFirst, kCrop},
      {BackupMode::kEachRun, "crop parameters\r\nTBASE 9.5\r\nRUE 1.25 0.5\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    testing::ScratchDir dir;
    const InFolder in_folder(dir.file(""));
    dir.write("crop.par", kCrop);
    write_change_table("plan.sqlite", {{"crop.par", 2, 1, "9.5"}});
    FileRun("plan.sqlite", c.mode).go();
    EXPECT_EQ(testing::read_bytes("crop.par.bak"), kCrop);
    // The same table writes 9.5 over 9.5, so the file's bytes stay equal and the backup alone
    // tells the modes apart.
    FileRun("plan.sqlite", c.mode).go();
    EXPECT_EQ(testing::read_bytes("crop.par.bak"), c.backup_after_second_run);
  }
}

}  // namespace
}  // namespace kelvane
