// Keyed rows in whole runs on real files: each kind of file a key is found
// in, the key resolved and then applied as its ordinary row (the same bytes,
// computed rows, --from, the capture, the duplicate warning), and a key that
// does not resolve listed with its file while nothing changes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sstream>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "plan_check_error.h"
#include "run_test_kit.h"
#include "scratch_dir.h"
#include "testing/xls_maker.h"

namespace kelvane {
namespace {

using testing::read_bytes;
using testing::write_bytes;

const char* const kCrop = "crop parameters\nTBASE 8.0\nRUE 1.30\nK 1.0D+00 7\nCN 75\n";
// A row passed to run or dry_lines fills these seven columns in this order, the empty ones too:
// "crop.par,0,1,9.5,,TBASE," has no op and no section.
const char* const kHeader = "fname,line,item,cntnt,op,key,section\n";

// Gives each test a folder of its own with a fresh crop.par in it, and runs a table written there
// as plan.csv. Tests that need another table format or other columns build the FileRun themselves
// and pass it through configure.
class KeyedRunTest : public ::testing::Test {
 protected:
  KeyedRunTest() : in_folder_(dir_.file("")) { write_bytes("crop.par", kCrop); }

  // Runs `rows` (after kHeader); the problems of a failed check, or none.
  std::vector<std::string> run(const std::string& rows) {
    write_bytes("plan.csv", kHeader + rows);
    FileRun file_run("plan.csv");
    configure(file_run);
    try {
      file_run.go();
    } catch (const PlanCheckError& error) {
      // Only a refused check is turned into a result; another exception leaves run and fails the
      // test. An empty vector therefore means that go() returned.
      return error.problems();
    }
    return {};
  }

  // The planned rows as the dry run prints them, in the record's order. A refused check is
  // swallowed here, so a test notices it only by lines that differ from the expected ones.
  std::vector<std::string> dry_lines(const std::string& rows) {
    write_bytes("plan.csv", kHeader + rows);
    FileRun file_run("plan.csv");
    configure(file_run);
    try {
      file_run.dry();
    } catch (const PlanCheckError&) {
    }
    std::vector<std::string> lines;
    for (const FileRecord& file : file_run.record)
      for (const RowRecord& row : file.rows) lines.push_back(plan_line(file, row));
    return lines;
  }

  // The request is handed over as it stands at this moment, so a test sets its fields before it
  // calls run, dry_lines or configure.
  void configure(FileRun& file_run) {
    file_run.request = request;
    file_run.warnings = &warnings;
  }

  // Has to stay declared before in_folder_: members are initialised in declaration order, and
  // in_folder_ is built from a path that dir_ gives.
  testing::ScratchDir dir_;
  InFolder in_folder_;
  RunRequest request;
  // One stream for all runs of a test, so texts of an earlier run are still in it after a later
  // one.
  std::ostringstream warnings;
};

// One case per kind of file: its bytes, the row, the dry run's line, the
// bytes the run leaves.
struct KindCase {
  const char* name;
  const char* fname;
  const char* bytes;
  // A keyed row's line and item count from the key, not from the top of the file.
  const char* row;  // after fname
  // Reads file:line:item (key): old -> new, with the line and item the key resolved to, not those
  // of the row.
  const char* shown;
  const char* written;
};

const KindCase kKinds[] = {
    {"plain key and value", "crop.par", kCrop, "0,1,9.5,,TBASE,", "crop.par:2:1 (TBASE): 8.0 -> 9.5",
     "crop parameters\nTBASE 9.5\nRUE 1.30\nK 1.0D+00 7\nCN 75\n"},
    {"namelist group, CR LF, no final line break", "namelist.input",
     "&time_control\r\n run_hours = 12,\r\n start_year = 2019, 2019,\r\n/\r\n&domains\r\n start_year = 1\r\n/",
     ",2,2020,,start_year,time_control", "namelist.input:3:2 (&time_control start_year): 2019 -> 2020",
     "&time_control\r\n run_hours = 12,\r\n start_year = 2019, 2020,\r\n/\r\n&domains\r\n start_year = 1\r\n/"},
    {"value before its name", "basins.bsn", "Basin data\n0.336000    | ESCO : Soil evaporation compensation factor\n",
     "0,-1,0.5,,esco,", "basins.bsn:2:1 (esco): 0.336000 -> 0.5",
     "Basin data\n0.5    | ESCO : Soil evaporation compensation factor\n"},
    {"ROMS ==, digits in the key", "ocean.in",
     "! ROMS\n      TNU2 == 0.0d0  0.0d0  ! m2/s\n      RDRG2 == 3.0d-03   ! nondimensional\n", "0,1,5.0,,RDRG2,",
     "ocean.in:3:2 (RDRG2): 3.0 -> 5.0",
     "! ROMS\n      TNU2 == 0.0d0  0.0d0  ! m2/s\n      RDRG2 == 5.0d-03   ! nondimensional\n"},
    {"Key=Value with blanks in the key", "plan.p01", "Plan Title=Plan 01\nStd Step Tol= 0.1\nProgram Version=6.30\n",
     "0,1,0.02,,Std Step Tol,", "plan.p01:2:1 (Std Step Tol): 0.1 -> 0.02",
     "Plan Title=Plan 01\nStd Step Tol= 0.02\nProgram Version=6.30\n"},
    {"INI section", "net.inp", "[OPTIONS]\nUnits=CMS\n[TIMES]\nDuration=12\n[REPORT]\nDuration=3\n",
     "0,1,6,,Duration,REPORT", "net.inp:6:1 ([REPORT] Duration): 3 -> 6",
     "[OPTIONS]\nUnits=CMS\n[TIMES]\nDuration=12\n[REPORT]\nDuration=6\n"},
    {"MODFLOW 6 array below its name", "model.npf",
     "BEGIN GRIDDATA\n  icelltype\n    CONSTANT 1\n  k\n    CONSTANT 10.0\nEND GRIDDATA\n", "1,1,12.5,,k,GRIDDATA",
     "model.npf:5:1 (BEGIN GRIDDATA k): 10.0 -> 12.5",
     "BEGIN GRIDDATA\n  icelltype\n    CONSTANT 1\n  k\n    CONSTANT 12.5\nEND GRIDDATA\n"},
};

TEST_F(KeyedRunTest, EachKindOfFileResolvesItsKeyAndKeepsEveryOtherByte) {
  for (const KindCase& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    write_bytes(kind.fname, kind.bytes);
    const std::string row = std::string(kind.fname) + "," + kind.row + "\n";
    // The dry run has to come first: after the real run the old value it is expected to show would
    // be gone.
    EXPECT_EQ(dry_lines(row), std::vector<std::string>{kind.shown});
    EXPECT_EQ(read_bytes(kind.fname), kind.bytes);
    EXPECT_EQ(run(row), std::vector<std::string>{});
    EXPECT_EQ(read_bytes(kind.fname), kind.written);
    // The backup holds the bytes from before the run, line ends included.
    EXPECT_EQ(read_bytes(std::string(kind.fname) + ".bak"), kind.bytes);
  }
}

// The keys' read splits lines as the rewrite does: a file without LF has
// its lines ended by CR alone, and a line may be longer than what one read
// of the file brings.
TEST_F(KeyedRunTest, KeysAreFoundOnLinesAsTheRewriteCountsThem) {
  const std::string long_line = "! " + std::string((std::size_t{1} << 20) + 100, 'x') + "\n";
  const struct {
    const char* name;
    std::string bytes;
    const char* shown;
  } cases[] = {
      {"CR alone ends lines", "crop parameters\rTBASE 8.0\rRUE 1.30\r", "crop.par:3:1 (RUE): 1.30 -> 1.4"},
      {"a line across reads", "crop parameters\n" + long_line + "TBASE 8.0\nRUE 1.30\n", "crop.par:4:1 (RUE): 1.30 -> 1.4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_bytes("crop.par", c.bytes);
    // A dry run is enough, since only the resolved line number is in question.
    EXPECT_EQ(dry_lines("crop.par,0,1,1.4,,RUE,\n"), std::vector<std::string>{c.shown});
  }
}

// With --keep-columns and expect, a keyed row writes the bytes of the
// ordinary row it resolves to, and fails on its expect as that row would.
TEST_F(KeyedRunTest, KeepColumnsAndExpectTreatAKeyedRowAsItsOrdinaryRow) {
  const std::string bytes = "SMAX      5.000000  | max\nTBASE     8.0       | base\n";
  request.rewrite.keep_columns = true;
  // Writes cols.par anew on each call, so that the keyed and the ordinary table start from the
  // same bytes. Its table has an expect column and neither op nor section, hence the header of its
  // own.
  const auto applied = [&](const std::string& rows) {
    write_bytes("cols.par", bytes);
    write_bytes("plan.csv", "fname,line,item,cntnt,expect,key\n" + rows);
    FileRun file_run("plan.csv");
    configure(file_run);
    file_run.go();
    return read_bytes("cols.par");
  };
  const std::string by_key = applied("cols.par,,1,12.125,5.000000,smax\ncols.par,,1,10,8.0,TBASE\n");
  EXPECT_EQ(by_key, applied("cols.par,1,1,12.125,5.000000,\ncols.par,2,1,10,8.0,\n"));
  // Without this, two runs that both changed nothing would pass as equal.
  EXPECT_NE(by_key, bytes);
  write_bytes("cols.par", bytes);
  write_bytes("plan.csv", "fname,line,item,cntnt,expect,key\ncols.par,,1,10,8.5,TBASE\n");
  FileRun refused("plan.csv");
  configure(refused);
  try {
    refused.go();
    ADD_FAILURE() << "the run went through";
  } catch (const PlanCheckError& error) {
    ASSERT_EQ(error.problems().size(), 1u);
    // rfind with position 0 matches at the start only, so the message may go on after the found
    // text.
    EXPECT_EQ(error.problems()[0].rfind("cols.par:2:1 (TBASE): expected \"8.5\", found \"8.0\"", 0), 0u)
        << error.problems()[0];
  }
  EXPECT_EQ(read_bytes("cols.par"), bytes);
}

// The rows for other.par and RUE are good, yet they are not applied either: one unresolved key
// holds back the whole run, across files.
TEST_F(KeyedRunTest, AKeyThatDoesNotResolveIsListedWithItsFileAndNothingChanges) {
  write_bytes("other.par", "X 2.0\n");
  const std::vector<std::string> problems =
      run("other.par,1,1,3.0,,,\ncrop.par,0,1,9.5,,TBSE,\ncrop.par,0,1,1.0,,RUE,\ncrop.par,0,1,1.0,,CNN,\n");
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].rfind("crop.par: no key \"TBSE\"", 0), 0u) << problems[0];
  EXPECT_EQ(problems[1].rfind("crop.par: no key \"CNN\"", 0), 0u) << problems[1];
  EXPECT_EQ(read_bytes("crop.par"), kCrop);
  EXPECT_EQ(read_bytes("other.par"), "X 2.0\n");
  // No backup either: the run stopped before it began to replace files.
  EXPECT_FALSE(std::filesystem::exists("crop.par.bak"));
  EXPECT_FALSE(std::filesystem::exists("other.par.bak"));
}

// A database table names the columns in any case, and holds any value in
// line and item: one that is no whole number fails its keyed row only.
TEST_F(KeyedRunTest, ADatabaseTableGivesKeyAndSectionInAnyCaseAndFailsABadLineByItsRow) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open("plan.sqlite", &db), SQLITE_OK);
  // The line and item columns have no declared type, so SQLite stores null, 'x' and 5 as they are
  // given. The key of blanks makes its row an ordinary one, whose section then plays no part.
  const char* const sql =
      "create table plan (fname text, line, item, cntnt text, KEY text, Section text);"
      "insert into plan values ('crop.par', null, 1, '9.5', '  TBASE ', null);"
      "insert into plan values ('crop.par', 'x', 1, '1.4', 'RUE', '');"
      "insert into plan values ('crop.par', 5, 1, '80', '  ', 'ignored');"
      "insert into plan values ('crop.par', 4, 1, '2.0', null, null);";
  // Expected rather than asserted, so that a failure still reaches the close below.
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
  FileRun file_run("plan.sqlite");
  configure(file_run);
  RunRecord record;
  try {
    file_run.dry();
    ADD_FAILURE() << "the dry run passed";
  } catch (const PlanCheckError& error) {
    EXPECT_EQ(error.problems(), std::vector<std::string>{"crop.par: line \"x\" is not a whole number"});
    // Copied out because the error ends with the catch block, while the rows are looked at after
    // it.
    record = error.record();
  }
  ASSERT_EQ(record.size(), 1u);
  std::vector<std::string> lines;
  for (const RowRecord& row : record[0].rows) lines.push_back(plan_line(record[0], row));
  EXPECT_EQ(lines, (std::vector<std::string>{"crop.par: line \"x\" is not a whole number",
                                             "crop.par:2:1 (TBASE): 8.0 -> 9.5", "crop.par:4:1: 1.0 -> 2.0",
                                             "crop.par:5:1: 75 -> 80"}));
  EXPECT_EQ(read_bytes("crop.par"), kCrop);
}

// A spreadsheet's key and section columns, an empty line cell the key's line.
TEST_F(KeyedRunTest, ASpreadsheetGivesKeyAndSection) {
  write_bytes("net.inp", "[TIMES]\nDuration 12\n[REPORT]\nDuration 3\n");
  testing::XlsBook book;
  testing::XlsSheet& sheet = book.sheet("plan");
  sheet.text(0, 0, "fname").text(0, 1, "line").text(0, 2, "item").text(0, 3, "cntnt").text(0, 4, "Key");
  // Column 1 of this row is never written, which makes the empty line cell; the 1 goes into column
  // 2, the item.
  sheet.text(0, 5, "section").text(1, 0, "net.inp").numbers(1, 2, {1}).text(1, 3, "6").text(1, 4, "duration");
  sheet.text(1, 5, "report");
  write_bytes("plan.xls", testing::compound_file(book.stream()));
  FileRun file_run("plan.xls");
  configure(file_run);
  file_run.go();
  EXPECT_EQ(read_bytes("net.inp"), "[TIMES]\nDuration 12\n[REPORT]\nDuration 6\n");
  ASSERT_EQ(file_run.record.size(), 1u);
  // The brackets come from the file's header, the spelling of section and key from the table.
  EXPECT_EQ(plan_line(file_run.record[0], file_run.record[0].rows.at(0)), "net.inp:4:1 ([report] duration): 3 -> 6");
}

// 1.0D+00 times 0.5 is written as 5.0D-01, so the exponent is part of the number read, unlike with
// a plain row, which sees only 1.0 there.
TEST_F(KeyedRunTest, AComputedKeyedRowReadsTheNumberItsKeyNamesWithItsExponent) {
  EXPECT_EQ(run("crop.par,,1,0.5,mul,K,\n"), std::vector<std::string>{});
  EXPECT_EQ(read_bytes("crop.par"), "crop parameters\nTBASE 8.0\nRUE 1.30\nK 5.0D-01 7\nCN 75\n");
  EXPECT_EQ(read_bytes("crop.par.pristine"), kCrop);
  // Run again, the key is found in the pristine copy: nothing compounds.
  EXPECT_EQ(run("crop.par,,1,0.5,mul,K,\n"), std::vector<std::string>{});
  // Starting from the changed file instead would have given 2.5D-01.
  EXPECT_EQ(read_bytes("crop.par"), "crop parameters\nTBASE 8.0\nRUE 1.30\nK 5.0D-01 7\nCN 75\n");
}

TEST_F(KeyedRunTest, UnderFromTheKeyIsFoundInTheTemplatesFile) {
  write_bytes("template/crop.par", "crop parameters, the template's\nline two\nTBASE 8.0\n");
  request.template_folder = "template";
  request.run_folder = "runs/1";
  EXPECT_EQ(run("crop.par,0,1,9.5,,TBASE,\n"), std::vector<std::string>{});
  EXPECT_EQ(read_bytes("runs/1/crop.par"), "crop parameters, the template's\nline two\nTBASE 9.5\n");
  EXPECT_EQ(read_bytes("template/crop.par"), "crop parameters, the template's\nline two\nTBASE 8.0\n");
  EXPECT_EQ(read_bytes("crop.par"), kCrop);
}

TEST_F(KeyedRunTest, TheCaptureKeepsTheKeySoItAppliesAgainAfterLinesMove) {
  request.capture_path = "capture.csv";
  EXPECT_EQ(run("crop.par,0,1,9.5,,TBASE,\ncrop.par,,1,0.9,mul,RUE,\ncrop.par,5,1,80,,,\n"),
            std::vector<std::string>{});
  EXPECT_EQ(read_bytes("crop.par"), "crop parameters\nTBASE 9.5\nRUE 1.17\nK 1.0D+00 7\nCN 80\n");
  // Keyed rows go back with the line and item of the table, an empty line as 0, and not with the
  // resolved 2 and 3. The computed row is captured as its old text, 1.30, so no op is needed to
  // restore it.
  EXPECT_EQ(read_bytes("capture.csv"),
            "fname,line,item,cntnt,key,section\r\n"
            "crop.par,0,1,8.0,TBASE,\r\n"
            "crop.par,0,1,1.30,RUE,\r\n"
            "crop.par,5,1,75,,\r\n");
  // A line inserted above: the keyed rows still find their items (the
  // ordinary row, which would not, left out).
  write_bytes("crop.par", "# a new first line\n" + read_bytes("crop.par"));
  const std::string capture = read_bytes("capture.csv");
  write_bytes("plan.csv", capture.substr(0, capture.find("crop.par,5,")));
  // Otherwise the run that restores would write a capture as well.
  request.capture_path.clear();
  FileRun back("plan.csv");
  configure(back);
  back.go();
  // CN keeps its 80, since its row was cut from the table.
  EXPECT_EQ(read_bytes("crop.par"), "# a new first line\ncrop parameters\nTBASE 8.0\nRUE 1.30\nK 1.0D+00 7\nCN 80\n");
}

TEST_F(KeyedRunTest, AKeyedAndAnOrdinaryRowOnOneItemAreDuplicatesTheLastOfWhichApplies) {
  EXPECT_EQ(run("crop.par,2,1,7.0,,,\ncrop.par,0,1,9.5,,tbase,\n"), std::vector<std::string>{});
  EXPECT_EQ(read_bytes("crop.par"), "crop parameters\nTBASE 9.5\nRUE 1.30\nK 1.0D+00 7\nCN 75\n");
  EXPECT_NE(warnings.str().find("crop.par line 2 item 1 (tbase): 2 rows with different texts (\"7.0\", \"9.5\")"),
            std::string::npos)
      << warnings.str();
  EXPECT_EQ(run("crop.par,0,1,9.0,,TBASE,\ncrop.par,2,1,7.5,,,\n"), std::vector<std::string>{});
  EXPECT_EQ(read_bytes("crop.par"), "crop parameters\nTBASE 7.5\nRUE 1.30\nK 1.0D+00 7\nCN 75\n");
}

TEST_F(KeyedRunTest, TheReportShowsTheKeyEachRowResolvedBy) {
  request.report_path = "report.csv";
  EXPECT_EQ(run("crop.par,3,1,1.4,,,\ncrop.par,0,1,9.5,,TBASE,\n"), std::vector<std::string>{});
  const std::string report = read_bytes("report.csv");
  EXPECT_NE(report.find(",key\r\n"), std::string::npos) << report;
  // Line and item are the resolved 2 and 1, where the table gave 0 and 1.
  EXPECT_NE(report.find("crop.par,2,1,8.0,9.5,applied,TBASE\r\n"), std::string::npos)
      << report;
  // An ordinary row leaves the key column empty.
  EXPECT_NE(report.find("crop.par,3,1,1.30,1.4,applied,\r\n"), std::string::npos) << report;
}

}  // namespace
}  // namespace kelvane
