// The words for a run: what an ended run applied, and what a run stopped on
// request did and left.
#include "run_stop_report.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

// Pins the exact wording for runs that ended or stopped, using hand-made progress records, so no
// file is touched. A record with equal counts is a finished file, one with fewer rows applied is
// the file the run was stopped in, and the table's file count beyond the records gives the files
// not begun.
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
    // Without a third argument the run folder is empty, which selects the file-by-file report. In
    // "inside a file", crop.par has 2 of 2 rows and is done, soil.par has 1 of 3 and is part done,
    // and 4 - 2 = 2 files are not begun. The expected texts have no line break at the end.
    EXPECT_EQ(stopped_run_report(c.files, c.file_count), c.expected);
  }
}

// A stopped build keeps nothing and makes no .bak: the words say so.
TEST(StoppedRunReport, AStoppedBuildNamesTheFolderNotPlacedAndNoBackup) {
  // The same records as "inside a file" above: a folder that is not empty replaces the whole file
  // list. Its text is inserted as given, quotes included.
  const std::string report = stopped_run_report({{"crop.par", 2, 2}, {"soil.par", 1, 3}}, 4, "\"runs/7\"");
  EXPECT_EQ(report,
            "The run stopped after the row in work, as asked.\n"
            "The run folder \"runs/7\" is not placed: nothing of the build is kept, and the template is untouched.");
}

TEST(StoppedRunReport, AStopAfterTheLastRowLeftNothingUndone) {
  const std::vector<FileProgress> all = {{"crop.par", 2, 2}, {"soil.par", 3, 3}};
  EXPECT_TRUE(every_row_applied(all, 2));
  // Both records are finished, but the table names three files, so the count alone decides.
  EXPECT_FALSE(every_row_applied(all, 3));
  EXPECT_FALSE(every_row_applied({{"crop.par", 2, 2}, {"soil.par", 2, 3}}, 2));
  // With no files in the table there is nothing left to do, which counts as finished.
  EXPECT_TRUE(every_row_applied({}, 0));
}

TEST(RunDoneText, CountsFilesAndRowsWithSingularForms) {
  const struct {
    std::vector<FileProgress> files;
    std::string expected;
  } cases[] = {
      {{{"crop.par", 1, 1}}, "1 file, 1 row applied; .bak copies beside them"},
      {{{"crop.par", 2, 2}, {"soil.par", 1, 1}, {"site.par", 5, 5}},
       "3 files, 8 rows applied; .bak copies beside them"},
      {{}, "0 files, 0 rows applied"},
  };
  // The rows are summed over the files (2 + 1 + 5 = 8). Zero takes the plural, and without a file
  // the .bak clause is dropped.
  for (const auto& c : cases) EXPECT_EQ(run_done_text(c.files), c.expected);
}

}  // namespace
}  // namespace kelvane
