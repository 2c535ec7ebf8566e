// Whole observe runs on output files in real formats: the values of a
// listing's head table, a fixed-width reach table, a CSV time series, a
// Fortran list and a dated line written to one file, nothing else written;
// every problem listed and no file written when any observation fails.
#include "observe_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "connection_string.h"
#include "expect_error.h"
#include "file_bytes.h"
#include "output_path_error.h"
#include "run_test_kit.h"
#include "scratch_dir.h"

namespace kelvane {
namespace {

// Drives whole observe runs on small model outputs in a scratch folder and compares the bytes
// written, or the error's text and the files left behind. Tests enter the folder first, because
// the table and the request use relative names, and put `obs.csv` in place before calling `go`.
// The texts below are shared between tests, so a change to a line or column in one shifts the
// lines and items that several tables address.
const char* const kListing =
    " LISTING FILE\n"
    "   HEAD IN LAYER   1 AT END OF TIME STEP   1 IN STRESS PERIOD   1\n"
    "   WELL  LAYER      HEAD  DRAWDOWN\n"
    "      1      1    14.250     0.750\n"
    "      3      1    12.873    -0.127\n";

const char* const kReaches =
    "LAYER  ROW  COL REACH        FLOW     LEAKAGE\n"
    "    1    3   12    4  1.2345E+02 -3.4560E-01\r\n";

const char* const kFlows = "day,flow_mm\n1,0\n2,0.004405685149\n3,NaN\n";

const char* const kFortran = "  STEP   STORAGE    FLUX\n     1  1.0D+00  2.5E-01\n     2  1.5 ***** 2.5\n";

// The date is one item and the time two, which puts 3.25 at item 4.
const char* const kDated = "# date time value\n2024-01-15 12:00  3.25\n";

void write_outputs(const testing::ScratchDir& dir) {
  dir.write("heads.lst", kListing);
  dir.write("reach.out", kReaches);
  dir.write("flow.csv", kFlows);
  dir.write("fort.out", kFortran);
  dir.write("dated.txt", kDated);
}

// One observe run over the table `obs.csv` in the current folder.
struct Observing {
  // Each call makes a new connection, so a test may rewrite `obs.csv` and run again. `out` is not
  // cleared between calls.
  ObserveOutcome go() {
    Connection connection{system_files()};
    const auto connect = [&] {
      connection.set_connection_string(build_connection_string("obs.csv"));
      connection.Open();
    };
    // The lambda holds `connection` by reference, so the connection has to be declared before it
    // and outlive the run. The name returned here is the one messages quote, as in `table "obs"
    // row 1`.
    RunTable table{connection, connect, [] { return std::string("obs"); }};
    return observe_run(table, request, system_files(), out);
  }
  ObserveRequest request;
  std::ostringstream out;
};

// A directory iterator gives names in no set order; sorting lets two listings be compared.
std::vector<std::string> folder_listing(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The upper-case NAME and the empty `cntnt` column check that column names match in any case and
// that a change table's other columns do no harm.
const char* const kTable =
    "NAME,fname,line,item,cntnt\n"
    "h_w3,heads.lst,5,3,\n"
    "q_r4,reach.out,2,5,\n"
    "leak_r4,reach.out,2,7,\n"
    "flow_d2,flow.csv,3,2,\n"
    "storage1,fort.out,2,2,\n"
    "flux1,fort.out,2,4,\n"
    "flux2,fort.out,3,4,\n"
    "level,dated.txt,2,4,\n"
    "w1,heads.lst,4,3,\n";

TEST(ObserveRun, WritesEveryValueAsTheFileHoldsItAndNothingElse) {
  testing::ScratchDir dir;
  const InFolder in_folder(dir.file(""));
  write_outputs(dir);
  dir.write("obs.csv", kTable);
  // The file exists beforehand, so the run must replace it, and the folder's listing should be the
  // same before and after.
  dir.write("values.csv", "old");
  const std::vector<std::string> before = folder_listing(dir.path());
  Observing run;
  run.request.path = "values.csv";
  EXPECT_EQ(run.go().observations, 9U);
  EXPECT_EQ(testing::read_bytes("values.csv"),
            "name,value,fname,line,item\r\n"
            "h_w3,12.873,heads.lst,5,3\r\n"
            "q_r4,1.2345E+02,reach.out,2,5\r\n"
            "leak_r4,-3.4560E-01,reach.out,2,7\r\n"
            "flow_d2,0.004405685149,flow.csv,3,2\r\n"
            "storage1,1.0D+00,fort.out,2,2\r\n"
            "flux1,2.5E-01,fort.out,2,4\r\n"
            "flux2,2.5,fort.out,3,4\r\n"
            "level,3.25,dated.txt,2,4\r\n"
            "w1,14.250,heads.lst,4,3\r\n");
  // No backup, no temporary file left, no output changed.
  EXPECT_EQ(folder_listing(dir.path()), before);
  EXPECT_EQ(testing::read_bytes("reach.out"), kReaches);
  EXPECT_EQ(testing::read_bytes("fort.out"), kFortran);
}

TEST(ObserveRun, DakotaResultsAndInstructionsOnStandardOutput) {
  testing::ScratchDir dir;
  const InFolder in_folder(dir.file(""));
  write_outputs(dir);
  dir.write("obs.csv", "name,fname,line,item\nstorage1,fort.out,2,2\nh_w3,heads.lst,5,3\n");
  Observing run;
  run.request.path = "-";
  // The path `-` has no suffix to tell the form by, so it has to be given.
  run.request.format = "dakota";
  run.request.instructions_path = "obs.ins";
  run.go();
  // 1.0D+00 becomes 1.0E+00 in the Dakota form, while the CSV form keeps the D.
  EXPECT_EQ(run.out.str(), "1.0E+00 storage1\n12.873 h_w3\n");
  // The instructions read the results file, not the model's outputs: it has one observation a
  // line, so each instruction moves on by one line (`l1`), whatever line the table gives.
  EXPECT_EQ(testing::read_bytes("obs.ins"), "pif ~\nl1 !storage1!\nl1 !h_w3!\n");
}

TEST(ObserveRun, ListsEveryProblemAndWritesNothing) {
  testing::ScratchDir dir;
  const InFolder in_folder(dir.file(""));
  write_outputs(dir);
  dir.write("obs.csv",
            "name,fname,line,item\n"
            "nan3,flow.csv,4,2\n"
            "over,fort.out,3,3\n"
            "expo,fort.out,2,3\n"
            "date,dated.txt,2,1\n"
            "far,heads.lst,9,1\n"
            "gone,missing.out,1,1\n"
            "wide,heads.lst,4,9\n"
            "NAN3,flow.csv,2,2\n"
            ",flow.csv,2,2\n");
  // Both outputs get a known text first, so that a write before the failure would show.
  dir.write("values.csv", "as it was");
  dir.write("obs.ins", "as it was");
  Observing run;
  run.request.path = "values.csv";
  run.request.instructions_path = "obs.ins";
  // The nine are two row problems, the repeated name and the empty one, and seven failed values.
  // NAN3 repeats nan3 because names are compared without regard to case.
  testing::expect_throws_naming<ObservationError>(
      [&] { run.go(); },
      {"9 observations cannot be read; nothing was written:\n",
       "observation \"NAN3\" (flow.csv line 2): the name is that of table \"obs\" row 1 as well",
       "table \"obs\" row 9 (flow.csv line 2): the name is empty",
       "observation \"nan3\" (flow.csv line 4): item 2: \"NaN\" is not a number",
       "observation \"over\" (fort.out line 3): item 3: \"*****\" is a Fortran overflow, not a number",
       "observation \"expo\" (fort.out line 2): item 3: the exponent of \"1.0D+00\" (item 2)",
       "observation \"date\" (dated.txt line 2): item 1: \"2024-01-15\" is not one number",
       "observation \"far\" (heads.lst line 9): the file has 5 lines",
       "observation \"gone\" (missing.out line 1): cannot be read: ",
       "observation \"wide\" (heads.lst line 4): item 9: the line has 4 items"});
  EXPECT_EQ(testing::read_bytes("values.csv"), "as it was");
  EXPECT_EQ(testing::read_bytes("obs.ins"), "as it was");
}

TEST(ObserveRun, TwentyProblemsShownThenHowManyMore) {
  testing::ScratchDir dir;
  const InFolder in_folder(dir.file(""));
  dir.write("fort.out", kFortran);
  std::string table = "name,fname,line,item\n";
  for (int i = 1; i <= 23; ++i) table += "o" + std::to_string(i) + ",fort.out,3,3\n";
  dir.write("obs.csv", table);
  Observing run;
  run.request.path = "values.csv";
  try {
    run.go();
    // Without this a run that throws nothing would pass the test up to here.
    ADD_FAILURE() << "no error";
  } catch (const ObservationError& error) {
    // One heading, twenty problems and the closing line make 22; 23 less 20 leaves the 3 it names.
    EXPECT_EQ(error.lines().size(), 22U);
    EXPECT_EQ(error.lines().back(), "and 3 more");
  }
  EXPECT_FALSE(std::filesystem::exists("values.csv"));
}

TEST(ObserveRun, NoOutputReplacesWhatTheRunReads) {
  testing::ScratchDir dir;
  const InFolder in_folder(dir.file(""));
  write_outputs(dir);
  dir.write("obs.csv", "name,fname,line,item\nh,heads.lst,5,3\n");
  std::filesystem::create_symlink("heads.lst", "link.csv");
  // In turn: an observed file, the table itself, the name of an observed file with `.bak` added, a
  // link leading to an observed file, and a device.
  for (const char* path : {"heads.lst", "obs.csv", "heads.lst.bak", "link.csv", "/dev/null"}) {
    SCOPED_TRACE(path);
    Observing run;
    run.request.path = path;
    // Given outright, since a name such as `heads.lst` would otherwise fail for its form before
    // the path check is reached.
    run.request.format = "csv";
    EXPECT_THROW(run.go(), OutputPathError);
  }
  Observing run;
  run.request.path = "values.csv";
  // Here the main output is allowed and only the instruction file is not; neither may be written.
  run.request.instructions_path = "heads.lst";
  EXPECT_THROW(run.go(), OutputPathError);
  EXPECT_FALSE(std::filesystem::exists("values.csv"));
  EXPECT_EQ(testing::read_bytes("heads.lst"), kListing);
}

TEST(ObserveRun, ReadsThroughLinksAndTakesTheRunsRows) {
  testing::ScratchDir dir;
  const InFolder in_folder(dir.file(""));
  std::filesystem::create_directory("template");
  dir.write("template/heads.lst", kListing);
  std::filesystem::create_symlink("template/heads.lst", "heads.lst");
  // Run 7 takes its own row and the one with a blank run, which is then written under 7. The row
  // of run 8 is left out.
  dir.write("obs.csv", "run,name,fname,line,item\n7,h3,heads.lst,5,3\n8,h1,heads.lst,4,3\n,w1,heads.lst,4,4\n");
  Observing run;
  run.request.path = "-";
  run.request.run_id = "7";
  run.go();
  EXPECT_EQ(run.out.str(),
            "run,name,value,fname,line,item\r\n7,h3,12.873,heads.lst,5,3\r\n7,w1,0.750,heads.lst,4,4\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink("heads.lst"));
}

TEST(ObserveRun, KeyedObservationsFindTheirKeysFirst) {
  testing::ScratchDir dir;
  const InFolder in_folder(dir.file(""));
  dir.write("run.nml", "&time_control\n run_days = 3,\n dt = 1.5D-03 /\n[BUDGET]\nStorage  *****  12.5  mm\n");
  dir.write("flow.csv", kFlows);
  dir.write("obs.csv",
            "name,fname,line,item,key,section\n"
            "dt,run.nml,,1,dt,time_control\n"
            "q2,flow.csv,3,2,,\n"
            // The key counts numbers; the overflow before it still counts as an item here.
            "storage,run.nml,0,1,Storage,BUDGET\n");
  Observing run;
  run.request.path = "-";
  run.go();
  EXPECT_EQ(run.out.str(),
            "name,value,fname,line,item\r\n"
            "dt,1.5D-03,run.nml,3,1\r\n"
            "q2,0.004405685149,flow.csv,3,2\r\n"
            "storage,12.5,run.nml,5,2\r\n");
  // This table has no section column, so the key is sought in the whole file. The near miss `dtt`
  // must fail with a suggestion rather than read `dt`.
  dir.write("obs.csv", "name,fname,line,item,key\nwrong,run.nml,,1,dtt\n");
  testing::expect_throws_naming<ObservationError>(
      [&] { run.go(); }, {"observation \"wrong\" (run.nml key \"dtt\"): no key \"dtt\" (did you mean \"dt\"?)"});
}

TEST(ObserveRun, FormUntoldByTheName) {
  testing::ScratchDir dir;
  const InFolder in_folder(dir.file(""));
  // The table has its columns but no rows, so no observation can be what fails; the form alone
  // stops the run.
  dir.write("obs.csv", "name,fname,line,item\n");
  Observing run;
  run.request.path = "results.out";
  testing::expect_throws_naming<OptionError>([&] { run.go(); }, {"results.out", "--observe-format=csv|dakota"});
}

}  // namespace
}  // namespace kelvane
