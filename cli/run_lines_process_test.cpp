// What a run without a window prints, as a batch job's log shows it: with
// -C (and --from) every line names the run folder, every run ends with one
// summary line, -q leaves errors alone, and data written to standard output
// (the report) is never prefixed.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "process_test_kit.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace kelvane::testing;
using Arguments = std::vector<std::string>;

using Outcome = ProcessOutcome;

// Splits text at newlines and drops them. A closing newline adds no empty last entry: "a\nb\n"
// gives two lines and empty text gives none, which the exact line counts below rely on. A blank
// line in the middle is kept as an empty string, so it would fail the checks that every line
// carries the folder's name.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// GoogleTest builds this fixture anew for each test, so no test sees files another one changed.
// The cases of one table-driven test do share a folder: what an early case writes to runs/7 is
// still there for the next.
class RunLines : public ::testing::Test {
 protected:
  void SetUp() override {
    // Item 1 of these lines is the number, not the word before it: crop.par,1,1 means 8.0.
    write_bytes(dir() / "runs/7/crop.par", "TBASE 8.0\nRUE 3.0\n");
    write_bytes(dir() / "runs/7/soil.par", "WP 0.1\n");
    // Three rows for two files, the source of "2 files, 3 rows" in the summaries expected below.
    write_bytes(dir() / "plan.csv", "fname,line,item,cntnt\ncrop.par,1,1,9.5\ncrop.par,2,1,3.5\nsoil.par,1,1,0.2\n");
    write_bytes(dir() / "bad.csv", "fname,line,item,cntnt\ncrop.par,9,1,9.5\n");
    write_bytes(dir() / "template/crop.par", "TBASE 8.0\nRUE 3.0\n");
    // The run column lets one table serve many folders: --run=7 picks the first row only, hence "1
    // file, 1 row applied" below.
    write_bytes(dir() / "runs.csv", "run,fname,line,item,cntnt\n7,crop.par,1,1,9.5\n8,crop.par,1,1,7.5\n");
    // Both names lead to the same file, so the two rows must end up in one turn and one backup of
    // counts: "1 file, 2 rows applied".
    write_bytes(dir() / "spellings.csv", "fname,line,item,cntnt\ncrop.par,1,1,9.5\n./crop.par,2,1,3.5\n");
  }
  fs::path dir() const { return scratch_.path(); }
  // Starts the program in the scratch folder, so a relative -C counts from there. With -C alone
  // the DB= path counts from the run folder, hence "../../plan.csv"; with --from it counts from
  // the starting folder, hence plain "runs.csv".
  Outcome run(const Arguments& arguments) const {
    ProcessSetup setup;
    setup.folder = dir();
    setup.arguments = arguments;
    return run_to_end(KELVANE_EXECUTABLE, setup);
  }

  ScratchDir scratch_;
};

// The cases run in order on the same runs/7. The second applies plan.csv to files the first has
// already changed and still reports 2 rows: a row counts as applied even if its value was there
// before.
TEST_F(RunLines, WithAFolderEveryLineBeginsWithItAndTheLastSumsUp) {
  const struct {
    const char* name;
    Arguments arguments;
    int exit_status;
    std::string first_line;  // on stderr, or on stdout where the run prints there
    std::string last_line;   // the summary, its time left out
    bool on_standard_output;
  } cases[] = {
      {"a run", {"-C", "runs/7", "DB=../../plan.csv", "GO"}, 0, "runs/7: crop.par: 2 rows applied",
       "runs/7: done: 2 files, 3 rows applied, ", false},
      {"folders joined", {"-C", "runs", "-C", "7", "DB=../../plan.csv", "GO"}, 0, "runs/7: crop.par: 2 rows applied",
       "runs/7: done: 2 files, 3 rows applied, ", false},
      {"an error", {"-C", "runs/7", "DB=../../bad.csv", "GO"}, 1, "runs/7: kelvane: ",
       "runs/7: failed: 0 files, 0 rows applied, ", false},
      {"a missing database", {"-C", "runs/7", "DB=nowhere.csv", "GO"}, 1, "runs/7: kelvane: cannot open database",
       "runs/7: failed: 0 files, 0 rows applied, ", false},
      {"a dry run", {"-C", "runs/7", "DB=../../plan.csv", "-n", "GO"}, 0, "runs/7: crop.par:1:1: ", "",
       true},
      {"a built run folder", {"-C", "runs/new", "--from=template", "--run=7", "DB=runs.csv", "GO"}, 0,
       "runs/new: crop.par: 1 row applied", "runs/new: done: 1 file, 1 row applied, ", false},
      // One file under two names: one turn, one line.
      {"one file named two ways", {"-C", "runs/two", "--from=template", "DB=spellings.csv", "GO"}, 0,
       "runs/two: crop.par: 2 rows applied", "runs/two: done: 1 file, 2 rows applied, ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.exit_status, c.exit_status) << outcome.err;
    // A dry run prints its plan on standard output and its summary on stderr. Only one stream is
    // looked at here, so that case leaves last_line empty and the next test checks its summary.
    const std::vector<std::string> printed = lines_of(c.on_standard_output ? outcome.out : outcome.err);
    ASSERT_FALSE(printed.empty());
    // rfind with position 0 can match only at the start, so this asks whether the line begins with
    // the text.
    EXPECT_EQ(printed.front().rfind(c.first_line, 0), 0u) << printed.front();
    // Both streams are checked, so a line without the folder is caught wherever it was printed.
    // The expected name is the argument after the first -C, except for the joined folders: there
    // that argument is "runs", while the lines must say "runs/7".
    for (const std::string& line : lines_of(outcome.out + outcome.err))
      EXPECT_EQ(line.rfind(c.arguments[1] == "runs" ? "runs/7: " : c.arguments[1] + ": ", 0), 0u) << line;
    if (!c.last_line.empty()) {
      EXPECT_EQ(printed.back().rfind(c.last_line, 0), 0u) << printed.back();
      // The time differs from run to run, so only its unit is checked.
      EXPECT_TRUE(printed.back().ends_with(" s")) << printed.back();
    }
  }
}

// The summary must be the very start of stderr, which shows that the plan's lines did not go
// there. The bytes of crop.par are compared as well, since "nothing changed" is a promise about
// the file and not just a wording.
TEST_F(RunLines, ADryRunSaysWhatItWouldApply) {
  const Outcome outcome = run({"-C", "runs/7", "DB=../../plan.csv", "-n", "GO"});
  EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
  EXPECT_EQ(outcome.err.rfind("runs/7: done (dry run): 2 files, 3 rows would be applied, nothing changed, ", 0), 0u)
      << outcome.err;
  EXPECT_EQ(read_bytes(dir() / "runs/7/crop.par"), "TBASE 8.0\nRUE 3.0\n");
}

TEST_F(RunLines, WithoutAFolderTheLinesAreAsBeforeAndStillSummedUp) {
  // Without -C the program works in the folder it was started in, so the parameter files have to
  // lie beside plan.csv.
  fs::copy_file(dir() / "runs/7/crop.par", dir() / "crop.par");
  fs::copy_file(dir() / "runs/7/soil.par", dir() / "soil.par");
  const Outcome outcome = run({"DB=plan.csv", "GO"});
  EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
  const std::vector<std::string> printed = lines_of(outcome.err);
  // Two file lines and the summary. The assertion ends the test on another count, before the
  // indexes below could reach past the end.
  ASSERT_EQ(printed.size(), 3u) << outcome.err;
  EXPECT_EQ(printed[0], "crop.par: 2 rows applied");
  EXPECT_EQ(printed[1], "soil.par: 1 row applied");
  EXPECT_EQ(printed[2].rfind("done: 2 files, 3 rows applied, ", 0), 0u) << printed[2];
}

// The third case passes D=x, which without -q draws a warning, to show that warnings are silenced
// too. The last shows that an error still gets through, with its folder's name.
TEST_F(RunLines, QuietPrintsErrorsOnly) {
  const struct {
    const char* name;
    Arguments arguments;
    int exit_status;
    std::string err;  // its start; empty: nothing at all
  } cases[] = {
      {"a run", {"-C", "runs/7", "DB=../../plan.csv", "GO", "-q"}, 0, ""},
      {"a dry run", {"-C", "runs/7", "DB=../../plan.csv", "--dry-run", "--quiet", "GO"}, 0, ""},
      {"a warning", {"-C", "runs/7", "DB=../../plan.csv", "D=x", "GO", "-q"}, 0, ""},
      {"an error", {"-C", "runs/7", "DB=../../bad.csv", "GO", "-q"}, 1, "runs/7: kelvane: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.exit_status, c.exit_status) << outcome.err;
    EXPECT_EQ(outcome.out, "");
    if (c.err.empty()) EXPECT_EQ(outcome.err, "");
    else EXPECT_EQ(outcome.err.rfind(c.err, 0), 0u) << outcome.err;
    // An error must be the one line printed: under -q the "failed: ..." summary is left out even
    // when the run fails.
    EXPECT_EQ(lines_of(outcome.err).size(), c.err.empty() ? 0u : 1u) << outcome.err;
  }
}

// A program reading the report needs the header at the first byte and no folder name in front of
// the rows. The folder's name must therefore appear nowhere on standard output, although the lines
// on stderr carry it.
TEST_F(RunLines, AReportOnStandardOutputStaysPlainCsv) {
  const Outcome outcome = run({"-C", "runs/7", "DB=../../plan.csv", "--report=-", "GO"});
  EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
  EXPECT_EQ(outcome.out.rfind("fname,line,item,old,new,outcome", 0), 0u) << outcome.out;
  EXPECT_EQ(outcome.out.find("runs/7"), std::string::npos) << outcome.out;
}

TEST_F(RunLines, AFailedWriteToStandardOutputStaysAnError) {
  ProcessSetup setup;
  setup.folder = dir();
  setup.arguments = {"-C", "runs/7", "DB=../../plan.csv", "-n", "-q", "--report=-", "GO"};
  // On Linux every write to /dev/full fails as if the disk were full. With -q the plan is not
  // printed, so the report is what runs into the failure; the exit status must be 1 and the
  // message must appear in spite of -q.
  setup.standard_output_path = "/dev/full";
  KelvaneProcess process(KELVANE_EXECUTABLE, setup);
  EXPECT_EQ(process.wait(), 1);
  EXPECT_EQ(process.standard_error().rfind("runs/7: kelvane: cannot write to standard output", 0), 0u)
      << process.standard_error();
}

TEST_F(RunLines, VerifyLinesNameTheRunFolder) {
  // The run builds the folder that --verify then looks at, so the test stops here if it fails.
  ASSERT_EQ(run({"-C", "runs/new", "--from=template", "--run=7", "DB=runs.csv", "GO"}).exit_status, 0);
  // A change made after the run, which --verify must find: it exits with 1 and names crop.par on
  // standard output, with the folder in front as on stderr.
  write_bytes(dir() / "runs/new/crop.par", "changed\n");
  const Outcome outcome = run({"-C", "runs/new", "--verify"});
  EXPECT_EQ(outcome.exit_status, 1);
  for (const std::string& line : lines_of(outcome.out + outcome.err))
    EXPECT_EQ(line.rfind("runs/new: ", 0), 0u) << line;
  EXPECT_NE(outcome.out.find("crop.par"), std::string::npos) << outcome.out;
}


TEST_F(RunLines, TheCheckListsEveryBadRowOfEveryFileUpToALimit) {
  std::string table = "fname,line,item,cntnt\nsoil.par,1,3,1\n";
  for (int line = 10; line < 69; ++line) table += "crop.par," + std::to_string(line) + ",1,1\n";
  // Written into the run folder, because with -C alone DB=many.csv is looked up there.
  write_bytes(dir() / "runs/7/many.csv", table);
  const Outcome outcome = run({"-C", "runs/7", "DB=many.csv", "GO"});
  EXPECT_EQ(outcome.exit_status, 1);
  const std::vector<std::string> printed = lines_of(outcome.err);
  // 23 lines: the heading, the first 20 problems, "and 40 more" and the summary. Entries 1 to 20
  // are the problems, so 20 listed and 40 counted add up to the 60 of the heading.
  ASSERT_EQ(printed.size(), 23u) << outcome.err;
  EXPECT_EQ(printed[0], "runs/7: kelvane: 60 problems found; nothing was changed:");
  EXPECT_EQ(printed[1], "runs/7: soil.par:1:3: line 1 has no item 3");
  EXPECT_EQ(printed[2], "runs/7: crop.par:10:1: line 10: the file has 2 lines");
  EXPECT_EQ(printed[3], "runs/7: crop.par:11:1: line 11: the file has 2 lines");
  EXPECT_EQ(printed[21], "runs/7: and 40 more");
  EXPECT_EQ(printed[22].rfind("runs/7: failed: ", 0), 0u);
  // The whole table is checked before a file is written, so a refused run leaves the bytes as they
  // were.
  EXPECT_EQ(read_bytes(dir() / "runs/7/crop.par"), "TBASE 8.0\nRUE 3.0\n");
}

TEST_F(RunLines, CaptureServesRunFoldersAndHoldsStandardOutputAlone) {
  // The expect column holds the values the files have before the run, 8.0 and 3.0.
  write_bytes(dir() / "expect.csv",
              "run,fname,line,item,cntnt,expect\n7,crop.par,1,1,9.5,8.0\n7,crop.par,2,1,3.5,3.0\n");
  // The capture has a change table's columns, with the old values as cntnt and CRLF line ends. It
  // is compared byte for byte.
  const std::string capture = "fname,line,item,cntnt\r\ncrop.par,1,1,8.0\r\ncrop.par,2,1,3.0\r\n";
  const struct {
    const char* name;
    Arguments arguments;
    const char* capture_file;  // empty: on standard output
    const char* said;          // on stderr
  } cases[] = {
      {"a dry run", {"-C", "runs/7", "--run=7", "DB=../../expect.csv", "-n", "--capture=-", "GO"}, "",
       "runs/7: crop.par:1:1: 8.0 -> 9.5\n"},
      {"a run", {"-C", "runs/7", "--run=7", "DB=../../expect.csv", "--capture=-", "GO"}, "",
       "runs/7: crop.par: 2 rows applied\n"},
      {"a built run folder", {"-C", "runs/a", "--from=template", "--run=7", "DB=expect.csv", "--capture=-", "GO"},
       "", "runs/a: done: 1 file, 2 rows applied"},
      {"to a file, named from the starting folder",
       {"-C", "runs/b", "--from=template", "--run=7", "DB=expect.csv", "--capture=before.csv", "GO"},
       "before.csv", "runs/b: done: 1 file, 2 rows applied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The second case writes 9.5 and 3.5 into this file. Putting the old text back before each
    // case keeps the values equal to the expect column and to the capture, whatever the order of
    // the cases.
    write_bytes(dir() / "runs/7/crop.par", "TBASE 8.0\nRUE 3.0\n");
    const Outcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
    // Tests the first character: an empty name means the capture goes to standard output.
    if (*c.capture_file) {
      // Looked for in the starting folder, not in runs/b: with --from the capture's path does not
      // move into the run folder.
      EXPECT_EQ(read_bytes(dir() / c.capture_file), capture);
      EXPECT_EQ(outcome.out, "");
    } else {
      // Equality, not a search: one stray line would spoil the capture. The dry run's plan,
      // otherwise on standard output, must therefore move to stderr, where the check below looks
      // for it.
      EXPECT_EQ(outcome.out, capture);
    }
    EXPECT_NE(outcome.err.find(c.said), std::string::npos) << outcome.err;
    // Every other line went to stderr, named after its run folder.
    for (const std::string& line : lines_of(outcome.err))
      EXPECT_EQ(line.rfind(c.arguments[1] + ": ", 0), 0u) << line;
  }
}

}  // namespace
