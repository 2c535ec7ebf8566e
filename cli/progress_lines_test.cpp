// The lines a run without a window prints as it goes: a file's line, the
// restore's lines, and the link a rewrite replaces, judged on the run's own
// file system.
#include "progress_lines.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fault_injecting_files.h"

namespace kelvane {
namespace {

using testing::FaultInjectingFiles;

TEST(FileLine, SaysTheRowsAppliedAndWhatBecameOfALink) {
  const struct {
    std::string fname;
    std::size_t rows;
    bool link;
    std::string said;
  } cases[] = {
      {"crop.par", 2, false, "crop.par: 2 rows applied"},
      {"crop.par", 1, false, "crop.par: 1 row applied"},
      {"crop.par", 0, true, "crop.par: 0 rows applied"},
      {"crop.par", 1, true,
       "crop.par: 1 row applied (the symbolic link is replaced by a file of its own; the file it named is "
       "unchanged)"},
      {"a\nb.txt", 1, false, "a\\nb.txt: 1 row applied"},
  };
  for (const auto& c : cases) EXPECT_EQ(file_line(c.fname, c.rows, c.link), c.said);
}

TEST(PrintRestored, CountsAndPrintsOnlyTheFilesPutBack) {
  const std::vector<RestoreOutcome> outcomes = {
      {"crop.par", ""}, {"soil.par", "soil.par: no soil.par.bak"}, {"wth.par", ""}};
  std::ostringstream printed;
  EXPECT_EQ(print_restored(outcomes, /*list_only=*/false, printed, /*quiet=*/false), 2u);
  EXPECT_EQ(printed.str(), restore_line(outcomes[0], false) + "\n" + restore_line(outcomes[2], false) + "\n");
  std::ostringstream quiet;
  EXPECT_EQ(print_restored(outcomes, /*list_only=*/true, quiet, /*quiet=*/true), 2u);
  EXPECT_EQ(quiet.str(), "");
}

// The link is looked at on the file system the run was given: here a fake,
// which holds the only link.
TEST(ProgressLines, AFileThatIsALinkOnTheRunsFileSystemIsSaidToBeReplaced) {
  FaultInjectingFiles files;
  files.put_file("/d/real.par", "1\n");
  files.put_link("/d/crop.par", "real.par");
  files.put_file("/d/soil.par", "1\n");
  StopSignals signals;
  Connection connection{files};
  ProgressLines progress(signals, /*quiet=*/false, /*follow_symlinks=*/false, connection, "plan", files);
  ::testing::internal::CaptureStderr();
  for (const char* fname : {"/d/crop.par", "/d/soil.par"}) {
    FileRows file;
    file.fname = fname;
    file.rows.resize(1);
    progress.file_started(1, 2, file);
    progress.file_finished(fname, 1);
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, file_line("/d/crop.par", 1, true) + "\n" + file_line("/d/soil.par", 1, false) + "\n");
  ASSERT_EQ(progress.done().begun.size(), 2u);
  EXPECT_EQ(progress.done().begun[0].rows_applied, 1u);
}

}  // namespace
}  // namespace kelvane
