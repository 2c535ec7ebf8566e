// --observe as an optimiser's job runs it: in a run folder whose outputs
// are the model's (one a link into the template), the values file and the
// PEST instructions written there and nothing else; a failed read lists
// every problem, exits 1 and writes no file; options that change files do
// not go with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "file_bytes.h"
#include "process_test_kit.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace kelvane::testing;
using Arguments = std::vector<std::string>;

// Directory iteration has no specified order, so the names are sorted to make two listings
// comparable with ==. Only the folder's own entries are listed, a link under its own name.
std::vector<std::string> listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class Observe : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.write("obs.csv",
                   "name,fname,line,item\n"
                   "q2,flow.csv,3,2\n"
                   "h3,heads.lst,3,3\n"
                   "s1,fort.out,2,2\n");
    fs::create_directories(scratch_ / "template");
    fs::create_directories(scratch_ / "runs/7");
    scratch_.write("template/heads.lst", " WELL LAYER HEAD\n 1 1 14.250\n 3 1 12.873\n");
    // A relative link target resolves from the folder holding the link, so ../../template leads
    // from runs/7 back to the scratch folder, whatever folder the program runs in.
    fs::create_symlink("../../template/heads.lst", scratch_ / "runs/7/heads.lst");
    scratch_.write("runs/7/flow.csv", "day,flow_mm\n1,0\n2,0.004405685149\n");
    scratch_.write("runs/7/fort.out", " STEP STORAGE\n    1  1.0D+00\n    2  *****\n");
  }

  ProcessOutcome run(const Arguments& arguments, bool with_display = false) {
    ProcessSetup setup;
    setup.folder = scratch_.path();
    setup.arguments = arguments;
    if (with_display) setup.environment = {"DISPLAY=:99"};
    return run_to_end(KELVANE_EXECUTABLE, setup);
  }

  ScratchDir scratch_;
};

TEST_F(Observe, WritesTheValuesInTheRunFolderAndNothingElse) {
  const std::vector<std::string> before = listing(scratch_ / "runs/7");
  // An optimiser's job may have a display: observations never open the window.
  const ProcessOutcome outcome =
      run({"-C", "runs/7", "DB=../../obs.csv", "--observe=observed.csv", "--observe-instructions=observed.ins", "GO"},
          true);
  ASSERT_EQ(outcome.exit_status, 0) << outcome.err;
  EXPECT_EQ(read_bytes(scratch_ / "runs/7/observed.csv"),
            "name,value,fname,line,item\r\n"
            "q2,0.004405685149,flow.csv,3,2\r\n"
            "h3,12.873,heads.lst,3,3\r\n"
            "s1,1.0D+00,fort.out,2,2\r\n");
  // The first l1 steps onto the header and each later one onto the next row. There the marker
  // ~q2,~ moves past the name and its comma, and the number is read up to the next comma, so rows
  // must keep the order of the instructions.
  EXPECT_EQ(read_bytes(scratch_ / "runs/7/observed.ins"),
            "pif ~\nl1\nl1 ~q2,~ !q2! ~,~\nl1 ~h3,~ !h3! ~,~\nl1 ~s1,~ !s1! ~,~\n");
  // The expected listing is the earlier one plus two names, sorted again because they were
  // appended at the end. A leftover temporary or backup file would break the equality.
  std::vector<std::string> after = before;
  after.insert(after.end(), {"observed.csv", "observed.ins"});
  std::sort(after.begin(), after.end());
  EXPECT_EQ(listing(scratch_ / "runs/7"), after);
  // The listing compares names only, so a link replaced by a regular file would pass it; this
  // check would not.
  EXPECT_TRUE(fs::is_symlink(scratch_ / "runs/7/heads.lst"));
  EXPECT_NE(outcome.err.find("runs/7: done: 3 observations read, nothing changed"), std::string::npos) << outcome.err;
  EXPECT_TRUE(outcome.out.empty()) << outcome.out;
}

TEST_F(Observe, DakotaResultsOnStandardOutput) {
  const ProcessOutcome outcome =
      run({"-C", "runs/7", "DB=../../obs.csv", "--observe=-", "--observe-format=dakota", "-q", "GO"});
  ASSERT_EQ(outcome.exit_status, 0) << outcome.err;
  // The D exponent becomes an E here, 1.0D+00 to 1.0E+00, while the CSV values file keeps the text
  // as the model wrote it.
  EXPECT_EQ(outcome.out, "0.004405685149 q2\n12.873 h3\n1.0E+00 s1\n");
  EXPECT_TRUE(outcome.err.empty()) << outcome.err;
}

TEST_F(Observe, AFailedReadListsEveryProblemAndKeepsTheOldFile) {
  scratch_.write("bad.csv", "name,fname,line,item\nover,fort.out,3,2\nq2,flow.csv,9,1\nQ2,flow.csv,2,1\n");
  // An earlier result is put in place first, so the test can tell an untouched file from one
  // emptied or rewritten.
  scratch_.write("runs/7/observed.csv", "the last evaluation's");
  const ProcessOutcome outcome = run({"-C", "runs/7", "DB=../../bad.csv", "--observe=observed.csv", "GO"});
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(read_bytes(scratch_ / "runs/7/observed.csv"), "the last evaluation's");
  for (const char* said : {"3 observations cannot be read; nothing was written:",
                           "observation \"over\" (fort.out line 3): item 2: \"*****\" is a Fortran overflow",
                           "observation \"q2\" (flow.csv line 9): the file has 3 lines",
                           "observation \"Q2\" (flow.csv line 2): the name is that of table \"bad\" row 2 as well",
                           "failed: 0 observations read, nothing changed"})
    EXPECT_NE(outcome.err.find(said), std::string::npos) << said << "\n" << outcome.err;
}

TEST_F(Observe, OptionsThatChangeFilesDoNotGoWithIt) {
  const struct {
    Arguments arguments;
    const char* said;
  } cases[] = {
      {{"DB=obs.csv", "--observe=o.csv", "--dry-run", "GO"}, "does not go with --dry-run"},
      {{"DB=obs.csv", "--observe=o.csv", "--restore", "GO"}, "does not go with --restore"},
      {{"DB=obs.csv", "--observe=o.csv", "--capture=c.csv", "GO"}, "does not go with --capture"},
      {{"DB=obs.csv", "--observe-instructions=o.ins", "GO"}, "--observe-instructions goes with --observe"},
      {{"DB=obs.csv", "--observe=o.csv", "--observe-format=json", "GO"}, "\"json\" is not csv or dakota"},
  };
  // These runs have no -C, so o.csv would appear in the scratch folder itself. Status 2 sets
  // refused options apart from the 1 of a failed read.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    const ProcessOutcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.exit_status, 2);
    EXPECT_NE(outcome.err.find(c.said), std::string::npos) << outcome.err;
    EXPECT_FALSE(fs::exists(scratch_ / "o.csv"));
  }
}

}  // namespace
