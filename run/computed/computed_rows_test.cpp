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

const char* const kCrop = "crop parameters\nTBASE 8.0\nRUE 1.30\nK 1.0D+00 7\nCN 75\n";

// A change table with the computed columns, as CSV.
void write_plan(const std::string& path, const std::string& rows) {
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
      return error.problems();
    }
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
    for (const FileRecord& file : file_run.record)
      for (const RowRecord& row : file.rows) lines.push_back(plan_line(file, row));
    record_ = file_run.record;
    return lines;
  }

  void configure(FileRun& file_run, const std::vector<std::string>& values) {
    file_run.request = request;
    file_run.request.value_options = values;
    file_run.warnings = &warnings;
  }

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
            (std::vector<std::string>{"crop.par:2:1: 9.5 -> 9.5 (base 8.0 from crop.par.bak, dt = 1.5)",
                                      "crop.par:3:1: 1.17 -> 1.17 (base 1.30 from crop.par.bak)"}));
  FileRun("plan.csv").restore();
  EXPECT_EQ(read_bytes("crop.par"), kCrop);
}

TEST_F(ComputedRunTest, AFirstRunTakesItsBaseFromTheFileWhichBecomesTheBackup) {
  EXPECT_EQ(dry_lines("crop.par,3,1,2,mul,,\n"),
            std::vector<std::string>{"crop.par:3:1: 1.30 -> 2.60 (base 1.30 from crop.par)"});
  ASSERT_EQ(run("crop.par,3,1,2,mul,,\n"), std::vector<std::string>{});
  EXPECT_EQ(read_bytes("crop.par.bak"), kCrop);
}

TEST_F(ComputedRunTest, AnExponentGoesWithItsNumberAndTheLineKeepsItsItems) {
  ASSERT_EQ(run("crop.par,4,1,0.5,MUL ,,\ncrop.par,4,3,8,,,\n"), std::vector<std::string>{});
  EXPECT_EQ(read_bytes("crop.par"), "crop parameters\nTBASE 8.0\nRUE 1.30\nK 5.0D-01 8\nCN 75\n");
  ASSERT_EQ(record_.size(), 1u);
  EXPECT_EQ(record_[0].rows[0].old_text, "1.0D+00");
  EXPECT_EQ(record_[0].rows[0].new_text, "5.0D-01");
}

TEST_F(ComputedRunTest, AParamRowWritesItsValueInTheNotationOfThePristineNumber) {
  ASSERT_EQ(run("crop.par,3,1,,set,rue,\ncrop.par,5,1,,,CN2,%.0f\n", {"RUE=1.5", "cn2=82.5"}),
            std::vector<std::string>{});
  EXPECT_EQ(read_bytes("crop.par"), "crop parameters\nTBASE 8.0\nRUE 1.50\nK 1.0D+00 7\nCN 83\n");
}

TEST_F(ComputedRunTest, TheReportSaysWhereTheBaseCameFromAndTheCaptureSplitsTheExponent) {
  request.capture_path = "capture.csv";
  request.report_path = "report.csv";
  ASSERT_EQ(run("crop.par,4,1,0.5,mul,,\n"), std::vector<std::string>{});
  EXPECT_EQ(read_bytes("capture.csv"), "fname,line,item,cntnt\r\ncrop.par,4,1,1.0\r\ncrop.par,4,2,00\r\n");
  EXPECT_EQ(read_bytes("report.csv"),
            "fname,line,item,old,new,outcome,base\r\ncrop.par,4,1,1.0D+00,5.0D-01,applied,"
            "base 1.0D+00 from crop.par\r\n");
}

struct Refusal {
  const char* name;
  std::string rows;
  std::vector<std::string> values;
  std::vector<std::string> named;  // in the one problem
};

TEST_F(ComputedRunTest, ARowThatCannotBeComputedFailsTheCheckNamingWhyAndChangesNothing) {
  write_bytes("v.csv", "name,value\nrue,1.1\n");
  request.values_path = "v.csv";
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
    EXPECT_EQ(read_bytes("crop.par"), kCrop);
  }
}

TEST_F(ComputedRunTest, ABaseThatIsNotOneNumberFailsNamingTheText) {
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
    std::filesystem::remove("crop.par.bak");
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

TEST_F(ComputedRunTest, EachBackupIsRefusedForAComputedTableAndNamesUnusedValues) {
  request.backup = BackupMode::kEachRun;
  request.backup_each_asked = true;
  write_plan("plan.csv", "crop.par,3,1,2,mul,,\n");
  FileRun refused("plan.csv");
  configure(refused, {});
  EXPECT_THROW(refused.go(), std::runtime_error);
  EXPECT_EQ(read_bytes("crop.par"), kCrop);
  request.backup_each_asked = false;
  ASSERT_EQ(run("crop.par,3,1,,mul,rue,\n", {"rue=2", "ksat=3", "Alpha=1"}), std::vector<std::string>{});
  EXPECT_EQ(warnings.str(), "kelvane: warning: no row uses the value of ksat, Alpha (--value): a misspelt name?\n");
}

TEST_F(ComputedRunTest, KeepingColumnsDropsDecimalsButKeepsThePoint) {
  write_bytes("crop.par", "A 125.0|\nB  1.25|\n");
  request.rewrite.keep_columns = true;
  ASSERT_EQ(run("crop.par,1,1,10,mul,,\ncrop.par,2,1,10.5,mul,,\n"), std::vector<std::string>{});
  EXPECT_EQ(read_bytes("crop.par"), "A 1250.|\nB 13.13|\n");
  const std::vector<std::string> problems = run("crop.par,1,1,1000,mul,,\n");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("\"125000.\" needs 7 columns"), std::string::npos) << problems[0];
}

TEST_F(ComputedRunTest, UnderFromTheTemplateIsTheBaseAndRunsPickTheirValues) {
  write_bytes("template/crop.par", kCrop);
  write_bytes("samples.csv", "run,rue,dt\n1,0.5,1\n2,2,-1\n");
  request.template_folder = "template";
  request.values_path = "samples.csv";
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
  write_bytes("samples.csv", "run,rue,dt\n1,0.6,1\n");
  FileRun other(dir_.file("plan.csv"));
  configure(other, {});
  EXPECT_THROW(other.go(), RunFolderError);
  EXPECT_EQ(read_bytes("runs/1/crop.par"), "crop parameters\nTBASE 9.0\nRUE 0.65\nK 1.0D+00 7\nCN 75\n");
}

}  // namespace
}  // namespace kelvane
