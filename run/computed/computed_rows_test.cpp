// Computed rows in whole runs on real files: the base is the pristine
// number, so a table run twice gives the same file; under --from the
// template is the base; every refusal names the row, the name or the file
// and changes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "capture.h"
#include "change_report.h"
#include "file_bytes.h"
#include "plan_check_error.h"
#include "run_folder.h"
#include "run_test_kit.h"
#include "scratch_dir.h"

namespace kelvane {
namespace {

using testing::read_bytes;
using testing::write_bytes;

// Runs change tables from start to end on real files and compares the bytes written, the planned
// lines and the problems. The fixture puts this text into crop.par in a scratch folder; a test
// then hands its rows to run() or dry_lines(), which write plan.csv, set up a fresh FileRun and
// keep its record in record_. Both read the shared `request`, so a setting a test changes holds
// for its later runs too. The text has numbers with one and two decimals, an exponent and a whole
// number, so that each notation can be checked.
const char* const kCrop = "crop parameters\nTBASE 8.0\nRUE 1.30\nK 1.0D+00 7\nCN 75\n";

// A change table with the computed columns, as CSV.
void write_plan(const std::string& path, const std::string& rows) {
  // The header names all seven columns, so each row needs its trailing commas:
  // "crop.par,3,1,2,mul,," leaves param and format empty.
  write_bytes(path, "fname,line,item,cntnt,op,param,format\n" + rows);
}

class ComputedRunTest : public ::testing::Test {
 protected:
  ComputedRunTest() : in_folder_(dir_.file("")) { write_bytes("crop.par", kCrop); }

  // Runs `rows`; the problems of a failed check, or none.
  std::vector<std::string> run(const std::string& rows, const std::vector<std::string>& values = {}) {
    write_plan("plan.csv", rows);
    FileRun file_run("plan.csv");
    configure(file_run, values);
    try {
      file_run.go();
    } catch (const PlanCheckError& error) {
      // Only a failed check becomes a return value. Another exception leaves run() and fails the
      // test, so a refusal of another kind cannot pass for a list of problems.
      return error.problems();
    }
    // Reached only after a run that went through; after a failed check record_ still holds the
    // record of an earlier run.
    record_ = file_run.record;
    return {};
  }

  std::vector<std::string> dry_lines(const std::string& rows, const std::vector<std::string>& values = {}) {
    write_plan("plan.csv", rows);
    FileRun file_run("plan.csv");
    configure(file_run, values);
    std::vector<std::string> lines;
    try {
      file_run.dry();
    } catch (const PlanCheckError&) {
    }
    // The record is read even where the check failed, so the lines are whatever dry() had recorded
    // by then.
    for (const FileRecord& file : file_run.record)
      for (const RowRecord& row : file.rows) lines.push_back(plan_line(file, row));
    record_ = file_run.record;
    return lines;
  }

  void configure(FileRun& file_run, const std::vector<std::string>& values) {
    file_run.request = request;
    // Set after the request is copied, so the values handed in replace any value_options a test
    // put into `request`.
    file_run.request.value_options = values;
    // One stream serves every run of a test, so its text adds up over them.
    file_run.warnings = &warnings;
  }

  // Must stay above in_folder_: members are built in the order they are declared, and in_folder_
  // is built from a path of dir_.
  testing::ScratchDir dir_;
  InFolder in_folder_;
  RunRequest request;
  RunRecord record_;
  std::ostringstream warnings;
};

TEST_F(ComputedRunTest, ARelativeRowRunTwiceGivesTheSameFileAndRestoreGivesTheOriginal) {
  const std::string rows = "crop.par,3,1,0.9,mul,,\ncrop.par,2,1,,add,dt,\n";
  ASSERT_EQ(run(rows, {"dt=1.5"}), std::vector<std::string>{});
  const std::string once = read_bytes("crop.par");
  EXPECT_EQ(once, "crop parameters\nTBASE 9.5\nRUE 1.17\nK 1.0D+00 7\nCN 75\n");
  ASSERT_EQ(run(rows, {"dt=1.5"}), std::vector<std::string>{});
  EXPECT_EQ(read_bytes("crop.par"), once);
  EXPECT_EQ(read_bytes("crop.par.bak"), kCrop);
  // The dry run names where the base came from.
  EXPECT_EQ(dry_lines(rows, {"dt=1.5"}),
            (std::vector<std::string>{"crop.par:2:1: 9.5 -> 9.5 (base 8.0 from crop.par.pristine, dt = 1.5)",
                                      "crop.par:3:1: 1.17 -> 1.17 (base 1.30 from crop.par.pristine)"}));
  FileRun("plan.csv").restore();
  EXPECT_EQ(read_bytes("crop.par"), kCrop);
}

TEST_F(ComputedRunTest, AFirstRunTakesItsBaseFromTheFileWhichBecomesThePristineCopyAndTheBackup) {
  EXPECT_EQ(dry_lines("crop.par,3,1,2,mul,,\n"),
            std::vector<std::string>{"crop.par:3:1: 1.30 -> 2.60 (base 1.30 from crop.par)"});
  EXPECT_FALSE(std::filesystem::exists("crop.par.pristine"));  // a dry run changes nothing
  ASSERT_EQ(run("crop.par,3,1,2,mul,,\n"), std::vector<std::string>{});
  EXPECT_EQ(read_bytes("crop.par.bak"), kCrop);
  EXPECT_EQ(read_bytes("crop.par.pristine"), kCrop);
}

// A calibration loop in place, with other runs on the same file between its
// steps: a literal table with the default backup of each run, and a capture
// applied to go back. Neither moves the base, so the loop never compounds.
TEST_F(ComputedRunTest, LiteralRunsAndAppliedCapturesLeaveTheBaseAlone) {
  const std::string computed = "crop.par,3,1,,mul,rue,\n";
  const auto rue_line = [] {
    const std::string bytes = read_bytes("crop.par");
    const std::size_t at = bytes.find("RUE ");
    return bytes.substr(at, bytes.find('\n', at) - at);
  };
  ASSERT_EQ(run(computed, {"rue=0.9"}), std::vector<std::string>{});
  ASSERT_EQ(run(computed, {"rue=0.9"}), std::vector<std::string>{});
  EXPECT_EQ(rue_line(), "RUE 1.17");
  // A literal table on another line of the file replaces the .bak.
  ASSERT_EQ(run("crop.par,2,1,9.0,,,\n"), std::vector<std::string>{});
  EXPECT_EQ(read_bytes("crop.par.bak"), "crop parameters\nTBASE 8.0\nRUE 1.17\nK 1.0D+00 7\nCN 75\n");
  ASSERT_EQ(run(computed, {"rue=0.9"}), std::vector<std::string>{});
  EXPECT_EQ(rue_line(), "RUE 1.17");  // 1.053 when the base followed the .bak
  ASSERT_EQ(run(computed, {"rue=0.9"}), std::vector<std::string>{});
  EXPECT_EQ(rue_line(), "RUE 1.17");
  // Another value, its capture applied as a table to go back, then the loop again.
  request.capture_path = "capture.csv";
  ASSERT_EQ(run(computed, {"rue=0.8"}), std::vector<std::string>{});
  request.capture_path.clear();
  EXPECT_EQ(rue_line(), "RUE 1.04");
  write_bytes("plan.csv", read_bytes("capture.csv"));  // the capture as the change table
  FileRun("plan.csv").go();
  EXPECT_EQ(rue_line(), "RUE 1.17");
  EXPECT_NE(read_bytes("crop.par.bak").find("RUE 1.04"), std::string::npos);
  ASSERT_EQ(run(computed, {"rue=0.9"}), std::vector<std::string>{});
  EXPECT_EQ(rue_line(), "RUE 1.17");
  EXPECT_EQ(read_bytes("crop.par"), "crop parameters\nTBASE 9.0\nRUE 1.17\nK 1.0D+00 7\nCN 75\n");
  EXPECT_EQ(read_bytes("crop.par.pristine"), kCrop);
}

// A .bak without a pristine copy may hold numbers a computed run wrote (an
// earlier version kept the base there) or the numbers before a literal run:
// no run can tell which, so the check asks, and changes nothing.
TEST_F(ComputedRunTest, ABackupThatDiffersWithoutAPristineCopyFailsSayingHowToGoOn) {
  write_bytes("crop.par", "crop parameters\nTBASE 8.0\nRUE 1.17\nK 1.0D+00 7\nCN 75\n");
  write_bytes("crop.par.bak", kCrop);
  const std::vector<std::string> problems = run("crop.par,3,1,0.9,mul,,\ncrop.par,5,1,5,add,,\n");
  ASSERT_EQ(problems.size(), 2u);
  for (const char* named : {"crop.par:3:1", "no crop.par.pristine", "crop.par.bak differs from crop.par",
                            "\"cp -p crop.par crop.par.pristine\"", "\"cp -p crop.par.bak crop.par.pristine\""})
    EXPECT_NE(problems[0].find(named), std::string::npos) << problems[0] << " lacks " << named;
  EXPECT_NE(problems[1].find("crop.par:5:1: no base to start from: see line 3 item 1"), std::string::npos)
      << problems[1];
  EXPECT_EQ(read_bytes("crop.par.bak"), kCrop);
  EXPECT_FALSE(std::filesystem::exists("crop.par.pristine"));
  // Told which: the base is the copy, and a .bak equal to the file asks nothing.
  write_bytes("crop.par.pristine", kCrop);
  ASSERT_EQ(run("crop.par,3,1,0.9,mul,,\n"), std::vector<std::string>{});
  EXPECT_EQ(read_bytes("crop.par"), "crop parameters\nTBASE 8.0\nRUE 1.17\nK 1.0D+00 7\nCN 75\n");
  write_bytes("other.par", "X 2.0\n");
  write_bytes("other.par.bak", "X 2.0\n");
  ASSERT_EQ(run("other.par,1,1,2,mul,,\n"), std::vector<std::string>{});
  EXPECT_EQ(read_bytes("other.par"), "X 4.0\n");
  EXPECT_EQ(read_bytes("other.par.pristine"), "X 2.0\n");
}

TEST_F(ComputedRunTest, AnExponentGoesWithItsNumberAndTheLineKeepsItsItems) {
  ASSERT_EQ(run("crop.par,4,1,0.5,MUL ,,\ncrop.par,4,3,8,,,\n"), std::vector<std::string>{});
  EXPECT_EQ(read_bytes("crop.par"), "crop parameters\nTBASE 8.0\nRUE 1.30\nK 5.0D-01 8\nCN 75\n");
  ASSERT_EQ(record_.size(), 1u);
  EXPECT_EQ(record_[0].rows[0].old_text, "1.0D+00");
  EXPECT_EQ(record_[0].rows[0].new_text, "5.0D-01");
}

TEST_F(ComputedRunTest, AParamRowWritesItsValueInTheNotationOfThePristineNumber) {
  // The names match whatever their case. 1.5 becomes 1.50 after the two decimals of 1.30, and %.0f
  // writes 82.5 as 83: half goes away from zero, not to the even 82.
  ASSERT_EQ(run("crop.par,3,1,,set,rue,\ncrop.par,5,1,,,CN2,%.0f\n", {"RUE=1.5", "cn2=82.5"}),
            std::vector<std::string>{});
  EXPECT_EQ(read_bytes("crop.par"), "crop parameters\nTBASE 8.0\nRUE 1.50\nK 1.0D+00 7\nCN 83\n");
}

TEST_F(ComputedRunTest, TheReportSaysWhereTheBaseCameFromAndTheCaptureSplitsTheExponent) {
  request.capture_path = "capture.csv";
  request.report_path = "report.csv";
  ASSERT_EQ(run("crop.par,4,1,0.5,mul,,\n"), std::vector<std::string>{});
  // The capture holds the old number as the items 1.0 and 00, one row each, while the report shows
  // it whole in a single row.
  EXPECT_EQ(read_bytes("capture.csv"), "fname,line,item,cntnt\r\ncrop.par,4,1,1.0\r\ncrop.par,4,2,00\r\n");
  EXPECT_EQ(read_bytes("report.csv"),
            "fname,line,item,old,new,outcome,base\r\ncrop.par,4,1,1.0D+00,5.0D-01,applied,"
            "base 1.0D+00 from crop.par\r\n");
}

// One table the check must refuse. `name` labels a failure in the test's output, `values` are
// given as --value options, and each text in `named` must occur in the first problem.
struct Refusal {
  const char* name;
  std::string rows;
  std::vector<std::string> values;
  std::vector<std::string> named;  // in the one problem
};

TEST_F(ComputedRunTest, ARowThatCannotBeComputedFailsTheCheckNamingWhyAndChangesNothing) {
  // Only rue has a value, so a row with param cn fails, and its message can name the values file
  // that was searched.
  write_bytes("v.csv", "name,value\nrue,1.1\n");
  request.values_path = "v.csv";
  // In the shift case the first row turns "K 1.0D+00 7" into "K 3 4D+00 7", so item 3 would be the
  // 00 and no longer the 7. In the last case %.1f writes 2.0 without an exponent, which leaves the
  // line two items and the later row no item 3.
  const std::vector<Refusal> refusals = {
      {"no value", "crop.par,3,1,,mul,cn,\n", {}, {"crop.par:3:1", "param cn has no value", "v.csv"}},
      {"not whole", "crop.par,5,1,1.1,mul,,\n", {}, {"crop.par:5:1", "75 x 1.1 = 82.5 is not whole",
                                                    "%.1f writes 82.5", "%.0f writes 83"}},
      {"unknown op", "crop.par,3,1,2,times,,\n", {}, {"crop.par:3:1", "op \"times\" is not set, mul or add"}},
      {"param and cntnt", "crop.par,3,1,2,mul,rue,\n", {}, {"param (rue) leaves cntnt empty", "\"2\""}},
      {"format on a literal row", "crop.par,3,1,2,,,%.2f\n", {}, {"format \"%.2f\"", "computed rows"}},
      {"format not one conversion", "crop.par,3,1,2,mul,,%d\n", {}, {"format \"%d\"", "printf conversion"}},
      {"format too wide", "crop.par,3,1,2,mul,,%99f\n", {}, {"format \"%99f\"", "above 64"}},
      {"cntnt not a number", "crop.par,3,1,abc,add,,\n", {}, {"cntnt \"abc\" of a add row is not a number"}},
      {"cntnt nan", "crop.par,3,1,nan,add,,\n", {}, {"\"nan\"", "is not finite"}},
      {"overflow", "crop.par,2,1,1e308,mul,,\n", {}, {"crop.par:2:1", "8.0 x 1e308 is not a finite number"}},
      {"base not a number", "crop.par,1,1,2,mul,,\n", {}, {"crop.par:1:1", "has no item 1"}},
      {"two computed rows", "crop.par,3,1,2,mul,,\ncrop.par,3,1,1,add,,\n", {},
       {"crop.par:3:1", "named by 2 rows (mul 2, add 1)", "only the last would count"}},
      {"exponent item", "crop.par,4,2,2,mul,,\n", {}, {"crop.par:4:2", "item 2 of line 4 is the exponent of 1.0D+00"}},
      {"literal on the exponent", "crop.par,4,1,2,mul,,\ncrop.par,4,2,05,,,\n", {},
       {"crop.par:4:2", "is the exponent of 1.0D+00, which the row for item 1 computes"}},
      {"an earlier row shifts the items", "crop.par,4,1,3 4,,,\ncrop.par,4,3,2,mul,,\n", {},
       {"crop.par:4:3", "\"K 1.0D+00 7\" in crop.par but \"K 3 4D+00 7\""}},
      {"format drops the exponent before a later row", "crop.par,4,1,2,mul,,%.1f\ncrop.par,4,3,8,,,\n", {},
       {"crop.par:4:1", "\"2.0\" takes the place of 1.0D+00 with 1 items where there were 2", "item 3"}},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    const std::vector<std::string> problems = run(refusal.rows, refusal.values);
    ASSERT_FALSE(problems.empty());
    for (const std::string& named : refusal.named)
      EXPECT_NE(problems.front().find(named), std::string::npos) << problems.front() << " lacks " << named;
    // Checked inside the loop because the cases share one folder: each next case relies on
    // crop.par being as it was.
    EXPECT_EQ(read_bytes("crop.par"), kCrop);
  }
}

TEST_F(ComputedRunTest, ABaseThatIsNotOneNumberFailsNamingTheText) {
  // '-' is a member of an item, so 99-12-31 is a single item though it is no number.
  write_bytes("crop.par", "date 99-12-31 x\n");
  const std::vector<std::string> problems = run("crop.par,1,1,2,mul,,\n");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("the base \"99-12-31\" in crop.par is not one number"), std::string::npos) << problems[0];
  // A value written over it takes the fewest digits.
  ASSERT_EQ(run("crop.par,1,1,,,day,\n", {"day=20.50"}), std::vector<std::string>{});
  EXPECT_EQ(read_bytes("crop.par"), "date 20.5 x\n");
}

// Two whole numbers joined by one comma are, as far as the bytes tell, a
// decimal comma: a value written into either half would make another number
// (0,75 x 2 as 0,150). Longer lists, decimals with a point and a comma with a
// blank after it are lists, computed as before.
TEST_F(ComputedRunTest, ADecimalCommaBaseFailsAndListsAreComputed) {
  const struct {
    const char* line;
    int item;
    const char* written;  // nullptr: the check fails naming the pair
  } cases[] = {
      {"x = 0,75", 2, nullptr},
      {"x = 0,75", 1, nullptr},
      {"x = -1,5 y", 1, nullptr},
      {"v 1,65,125", 2, "v 1,130,125"},
      {"v 1,65,125", 1, "v 2,65,125"},
      {"v 1.5,2.5", 2, "v 1.5,5.0"},
      {"v 1, 65", 2, "v 1, 130"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line + std::string(" item ") + std::to_string(c.item));
    write_bytes("crop.par", std::string(c.line) + "\n");
    // Each case is a first computed run of its own line.
    std::filesystem::remove("crop.par.bak");
    std::filesystem::remove("crop.par.pristine");
    const std::vector<std::string> problems = run("crop.par,1," + std::to_string(c.item) + ",2,mul,,\n");
    if (c.written) {
      EXPECT_EQ(problems, std::vector<std::string>{});
      EXPECT_EQ(read_bytes("crop.par"), std::string(c.written) + "\n");
      continue;
    }
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("crop.par:1:" + std::to_string(c.item)), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("a number with a decimal comma"), std::string::npos) << problems[0];
    EXPECT_EQ(read_bytes("crop.par"), std::string(c.line) + "\n");
  }
}

TEST_F(ComputedRunTest, EachBackupAskedForIsMadeWithoutCompoundingAndUnusedValuesAreNamed) {
  request.backup = BackupMode::kEachRun;
  request.backup_each_asked = true;
  ASSERT_EQ(run("crop.par,3,1,2,mul,,\n"), std::vector<std::string>{});
  ASSERT_EQ(run("crop.par,3,1,2,mul,,\n"), std::vector<std::string>{});
  EXPECT_EQ(read_bytes("crop.par"), "crop parameters\nTBASE 8.0\nRUE 2.60\nK 1.0D+00 7\nCN 75\n");
  EXPECT_EQ(read_bytes("crop.par.bak"), read_bytes("crop.par"));
  request.backup_each_asked = false;
  ASSERT_EQ(run("crop.par,3,1,,mul,rue,\n", {"rue=2", "ksat=3", "Alpha=1"}), std::vector<std::string>{});
  EXPECT_EQ(warnings.str(), "kelvane: warning: no row uses the value of ksat, Alpha (--value): a misspelt name?\n");
}

// An A10 name, then an F12.0 field: the blanks before the number may be the
// name's, so a value without a format keeps to the pristine text's columns.
TEST_F(ComputedRunTest, KeepingColumnsAValueWiderThanThePristineTextFailsNamingAFormatThatFits) {
  const std::string smax = "SMAX        150.000000\nA 125.0|\nB  1.25|\n";
  write_bytes("crop.par", smax);
  request.rewrite.keep_columns = true;
  const struct {
    const char* rows;
    std::vector<std::string> values;
    std::vector<std::string> named;  // in the one problem
  } refusals[] = {
      {"crop.par,1,1,,,smax,\n", {"smax=199.380579286981"},
       {"crop.par:1:1", "\"199.380579286981\" needs 16 columns, the pristine text \"150.000000\" has 10",
        "%10.6f writes 199.380579"}},
      {"crop.par,2,1,10,mul,,\n", {}, {"crop.par:2:1", "\"1250.0\" needs 6 columns", "%#5.0f writes 1250."}},
      {"crop.par,3,1,10.5,mul,,\n", {}, {"crop.par:3:1", "\"13.125\" needs 6", "has 4", "%4.1f writes 13.1"}},
      {"crop.par,2,1,1000,mul,,\n", {}, {"\"125000.0\" needs 8 columns", "no format writes it in 5 columns"}},
  };
  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.rows);
    const std::vector<std::string> problems = run(refusal.rows, refusal.values);
    ASSERT_EQ(problems.size(), 1u);
    for (const std::string& named : refusal.named)
      EXPECT_NE(problems[0].find(named), std::string::npos) << problems[0] << " lacks " << named;
    EXPECT_EQ(read_bytes("crop.par"), smax);
  }
  // With the format it fits; a narrower value gives its columns to the blanks before.
  ASSERT_EQ(run("crop.par,1,1,,,smax,%10.6f\ncrop.par,3,1,2,mul,,\n", {"smax=199.380579286981"}),
            std::vector<std::string>{});
  EXPECT_EQ(read_bytes("crop.par"), "SMAX        199.380579\nA 125.0|\nB  2.50|\n");
}

// An optimiser's values in turn, some refused: each run's bytes are those of
// a first run with its values, whatever ran before.
TEST_F(ComputedRunTest, KeepingColumnsTheSameValuesGiveTheSameBytesWhateverRanBefore) {
  const std::string pristine = "SMAX        150.000000\nB 1.25  |\n";
  request.rewrite.keep_columns = true;
  const std::string rows = "crop.par,1,1,,,smax,\ncrop.par,2,1,,mul,b,\n";
  const auto bytes_of_first_run = [&](const std::vector<std::string>& values) {
    testing::ScratchDir fresh;
    InFolder inside(fresh.file(""));
    write_bytes("crop.par", pristine);
    EXPECT_EQ(run(rows, values), std::vector<std::string>{});
    return read_bytes("crop.par");
  };
  write_bytes("crop.par", pristine);
  const std::vector<std::vector<std::string>> loop = {
      {"smax=5", "b=0.5"}, {"smax=199.380579286981", "b=1"}, {"smax=1234.5", "b=90"}, {"smax=199.38", "b=2"},
      {"smax=5", "b=0.5"}, {"smax=5", "b=2"}};
  for (const std::vector<std::string>& values : loop) {
    SCOPED_TRACE(values[0] + " " + values[1]);
    const std::string before = read_bytes("crop.par");
    if (!run(rows, values).empty()) {
      EXPECT_EQ(read_bytes("crop.par"), before);
      continue;
    }
    const std::string got = read_bytes("crop.par");
    EXPECT_EQ(got, bytes_of_first_run(values));
  }
  EXPECT_EQ(read_bytes("crop.par"), "SMAX          5.000000\nB 2.50  |\n");
}

TEST_F(ComputedRunTest, UnderFromTheTemplateIsTheBaseAndRunsPickTheirValues) {
  write_bytes("template/crop.par", kCrop);
  write_bytes("samples.csv", "run,rue,dt\n1,0.5,1\n2,2,-1\n");
  request.template_folder = "template";
  request.values_path = "samples.csv";
  // The table has no run column: the run id only picks the line of samples.csv. Run 1 gives 8.0 +
  // 1 = 9.0 and 1.30 x 0.5 = 0.65, run 2 gives 7.0 and 2.60.
  for (const std::string run_id : {"1", "2"}) {
    request.run_id = run_id;
    request.run_folder = "runs/" + run_id;
    write_plan("plan.csv", "crop.par,3,1,,mul,rue,\ncrop.par,2,1,,add,dt,\n");
    FileRun file_run(dir_.file("plan.csv"));
    configure(file_run, {});
    file_run.go();
    ASSERT_EQ(file_run.record.size(), 1u);
    EXPECT_EQ(file_run.record[0].rows[1].base,
              std::string("base 1.30 from template/crop.par, rue = ") + (run_id == "1" ? "0.5" : "2"));
  }
  EXPECT_EQ(read_bytes("runs/1/crop.par"), "crop parameters\nTBASE 9.0\nRUE 0.65\nK 1.0D+00 7\nCN 75\n");
  EXPECT_EQ(read_bytes("runs/2/crop.par"), "crop parameters\nTBASE 7.0\nRUE 2.60\nK 1.0D+00 7\nCN 75\n");
  EXPECT_EQ(read_bytes("template/crop.par"), kCrop);
  // The run folder's manifest holds the texts written: run 1 again is done,
  // but with another value it is another run, and its folder is left alone.
  request.run_id = "1";
  request.run_folder = "runs/1";
  FileRun again(dir_.file("plan.csv"));
  configure(again, {});
  EXPECT_NO_THROW(again.go());
  // Only the value changes, not the table: 1.30 x 0.6 would write 0.78 where the folder holds
  // 0.65.
  write_bytes("samples.csv", "run,rue,dt\n1,0.6,1\n");
  FileRun other(dir_.file("plan.csv"));
  configure(other, {});
  EXPECT_THROW(other.go(), RunFolderError);
  EXPECT_EQ(read_bytes("runs/1/crop.par"), "crop parameters\nTBASE 9.0\nRUE 0.65\nK 1.0D+00 7\nCN 75\n");
}

}  // namespace
}  // namespace kelvane
