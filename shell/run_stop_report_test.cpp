// The report of a run stopped on request: what was done, what was left.
#include "run_stop_report.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

// Checks the wording of a stopped run's report and the test for whether a stop left anything
// undone. Both get the progress of the files begun, as rows applied and rows in total, plus the
// run's file count. Files not begun show only as the difference: two entries out of four files
// give "Not begun: 2 files."
TEST(StoppedRunReport, NamesDoneAndPartDoneFilesAndCountsTheRest) {
  const struct {
    const char* name;
    std::vector<FileProgress> files;
    std::size_t file_count;
    std::string expected;
  } cases[] = {
      {"before the first file", {}, 2,
       "The run stopped after the row in work, as asked.\nDone: none.\nNot begun: 2 files."},
      {"inside a file",
       {{"crop.par", 2, 2}, {"soil.par", 1, 3}}, 4,
       "The run stopped after the row in work, as asked.\nDone: crop.par.\n"
       "Part done: soil.par (1 of 3 rows; the .bak copy holds the file as before).\nNot begun: 2 files."},
      {"between files", {{"crop.par", 2, 2}, {"soil.par", 3, 3}}, 3,
       "The run stopped after the row in work, as asked.\nDone: crop.par, soil.par.\nNot begun: 1 file."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(stopped_run_report(c.files, c.file_count), c.expected);
  }
}

TEST(StoppedRunReport, AStopAfterTheLastRowLeftNothingUndone) {
  const std::vector<FileProgress> all = {{"crop.par", 2, 2}, {"soil.par", 3, 3}};
  EXPECT_TRUE(every_row_applied(all, 2));
  // The third file has no entry, so complete counts for the two listed are not enough.
  EXPECT_FALSE(every_row_applied(all, 3));
  EXPECT_FALSE(every_row_applied({{"crop.par", 2, 2}, {"soil.par", 2, 3}}, 2));
  EXPECT_TRUE(every_row_applied({}, 0));
}

}  // namespace
}  // namespace kelvane
