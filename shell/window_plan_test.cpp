// The window's plans: the dry run, the "now" column of a file chosen outside
// a run, the band's words after a run, and the restore; the files stay as
// they are or come back from their backups.
#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

#include "error_report.h"
#include "kv_Unit1.h"
#include "file_bytes.h"
#include "params_tables.h"
#include "scratch_dir.h"
#include "window_test_kit.h"

namespace {

namespace fs = std::filesystem;
using namespace kelvane::testing;

// The cdypflan table over its files in the fixture's folder.
class WindowPlan : public WindowTest {
 protected:
  // Runs before each test, so each starts from files with their old values, whatever another test
  // wrote.
  void SetUp() override {
    WindowTest::SetUp();
    write_cdypflan_files(dir());
  }

  // A run of cdypflan with these options besides.
  std::unique_ptr<Tfrm_kv1> window_with(std::vector<std::string> options) {
    // The shared options go after the test's own, with GO at the end. This function hides the
    // fixture's one of the same name, so the call below has to be qualified; without that it would
    // call itself without end.
    options.insert(options.end(), {"DB=" + kParamsMdb, "CL=cdypflan", "T=0", "GO"});
    return WindowTest::window_with(options);
  }
};

std::string band(const Tfrm_kv1& window) { return window.progress_label()->text().toStdString(); }

// A dry run shows the first file's plan without a row being chosen, in five columns that end with
// the old value and the outcome. Neither the file nor a backup may be written.
TEST_F(WindowPlan, DryRunShowsThePlanAndWritesNothing) {
  auto window = window_with({"--dry-run"});
  EXPECT_TRUE(reports_.empty()) << reports_.front();
  EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1Before);
  EXPECT_FALSE(fs::exists(dir() / "para1.txt.bak"));
  EXPECT_EQ(window->DBGrid1->model()->rowCount(), 3);
  QTableView* rows = window->DBGrid2;
  ASSERT_EQ(rows->model()->columnCount(), 5);
  EXPECT_EQ(rows->model()->headerData(3, Qt::Horizontal).toString(), "old");
  EXPECT_EQ(cell(rows, 0, 4), "would apply");
  EXPECT_TRUE(window->progress_label()->text().startsWith("dry run")) << window->progress_label()->text().toStdString();
  EXPECT_EQ(window->exit_status(), kelvane::kExitSuccess);

  fs::remove(dir() / "para3.txt");
  // Emptied so that the count below is of the second window's reports alone.
  reports_.clear();
  auto failing = window_with({"--dry-run"});
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("para3.txt: cannot be read"), std::string::npos) << reports_[0];
  // A problem found by a dry run fails the exit status, just as in a real run, though nothing was
  // to be written.
  EXPECT_EQ(failing->exit_status(), kelvane::kExitRunFailed);
}

TEST_F(WindowPlan, AChosenFileShowsEachItemNowOrTheRowsProblem) {
  auto window = window_with({});
  ASSERT_TRUE(reports_.empty()) << reports_.front();
  QTableView* rows = window->DBGrid2;
  choose_row(window->DBGrid1, "para1.txt");
  // After a real run the grid has four columns, "now" in place of the dry run's "old" and outcome.
  ASSERT_EQ(rows->model()->columnCount(), 4);
  EXPECT_EQ(rows->model()->headerData(2, Qt::Horizontal).toString(), "cntnt");
  EXPECT_EQ(rows->model()->headerData(3, Qt::Horizontal).toString(), "now");
  // The file as the run left it.
  EXPECT_EQ(column_texts(rows, 3), (std::vector<std::string>{"-3", "7.5", "100"}));

  // Changed behind the window's back: put back, cut short, removed.
  write_bytes(dir() / "para1.txt", kPara1Before);
  write_bytes(dir() / "sub/para2.txt", "x\ny\n");
  fs::remove(dir() / "para3.txt");
  const struct {
    std::string fname;
    std::vector<std::string> cntnt;
    std::vector<std::string> now;
  } cases[] = {
      {"sub/para2.txt", {"0.25"}, {"line 3: the file has 2 lines"}},
      {"para3.txt", {"42"}, {"cannot be read (" + (dir() / "para3.txt").string() + "): No such file or directory"}},
      {"para1.txt", {"-3", "7.5", "100"}, {"2", "4", "6"}},
  };
  // "cntnt" still comes from the rows the run kept, while "now" is read from the file at each
  // choice: para1.txt showed -3, 7.5 and 100 before and shows 2, 4 and 6 once put back.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fname);
    choose_row(window->DBGrid1, c.fname);
    EXPECT_EQ(column_texts(rows, 2), c.cntnt);
    EXPECT_EQ(column_texts(rows, 3), c.now);
  }
  // Problems met while looking at a file stay in the grid and raise no report.
  EXPECT_TRUE(reports_.empty()) << reports_.front();
  EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1Before);
}

TEST_F(WindowPlan, TheBandSaysWhatTheRunApplied) {
  auto window = window_with({});
  // Three rows for para1.txt and one for each of the other two files make 5.
  EXPECT_EQ(band(*window), "3 files, 5 rows applied; .bak copies beside them");

  write_bytes(dir() / "one.csv", "fname,line,item,cntnt\npara3.txt,1,1,43\n");
  // Built directly, because window_with would add the cdypflan table's options. FormShow then
  // starts the run that GO asks for.
  auto single = std::make_unique<Tfrm_kv1>(kelvane::read_command_line({"DB=one.csv", "T=0", "GO"}));
  kelvane::run_guarded([&single] { single->FormShow(single.get()); });
  EXPECT_TRUE(reports_.empty()) << reports_.front();
  EXPECT_EQ(read_bytes(dir() / "para3.txt"), "v=43");
  EXPECT_EQ(band(*single), "1 file, 1 row applied; .bak copies beside them");
}

// The lower grid shows each keyed row's key beside the line and item it resolved to.
TEST_F(WindowPlan, KeyedRowsShowTheirKeys) {
  write_bytes(dir() / "crop.par", "crop\nTBASE 8.0\nRUE 1.3\n");
  write_bytes(dir() / "keyed.csv", "fname,line,item,cntnt,key\ncrop.par,,1,9.5,TBASE\ncrop.par,3,1,1.4,\n");
  auto dry = std::make_unique<Tfrm_kv1>(kelvane::read_command_line({"DB=keyed.csv", "T=0", "--dry-run", "GO"}));
  kelvane::run_guarded([&dry] { dry->FormShow(dry.get()); });
  EXPECT_TRUE(reports_.empty()) << reports_.front();
  QTableView* rows = dry->DBGrid2;
  ASSERT_EQ(rows->model()->columnCount(), 6);
  EXPECT_EQ(rows->model()->headerData(5, Qt::Horizontal).toString(), "key");
  EXPECT_EQ(column_texts(rows, 0), (std::vector<std::string>{"2", "3"}));
  EXPECT_EQ(column_texts(rows, 5), (std::vector<std::string>{"TBASE", ""}));

  auto run = std::make_unique<Tfrm_kv1>(kelvane::read_command_line({"DB=keyed.csv", "T=0", "GO"}));
  kelvane::run_guarded([&run] { run->FormShow(run.get()); });
  EXPECT_TRUE(reports_.empty()) << reports_.front();
  EXPECT_EQ(read_bytes(dir() / "crop.par"), "crop\nTBASE 9.5\nRUE 1.4\n");
  choose_row(run->DBGrid1, "crop.par");
  rows = run->DBGrid2;
  // The key comes last in both views, so its column is 5 in a dry run and 4 after a run, where
  // there is one column fewer.
  ASSERT_EQ(rows->model()->columnCount(), 5);
  EXPECT_EQ(rows->model()->headerData(4, Qt::Horizontal).toString(), "key");
  EXPECT_EQ(column_texts(rows, 3), (std::vector<std::string>{"9.5", "1.4"}));
  EXPECT_EQ(column_texts(rows, 4), (std::vector<std::string>{"TBASE", ""}));
}

TEST_F(WindowPlan, RestoreAfterARun) {
  // The window is gone at the end of this statement; what the test needs from it are the changed
  // files and their .bak copies.
  window_with({});
  ASSERT_EQ(read_bytes(dir() / "para1.txt"), kPara1After);
  // With one backup missing, the other two files must still be restored, and the failure gives one
  // report and a failed exit status.
  fs::remove(dir() / "para3.txt.bak");
  auto window = window_with({"--restore"});
  EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1Before);
  EXPECT_EQ(read_bytes(dir() / "sub/para2.txt"), "x\ny\nz 9\n");
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("para3.txt.bak"), std::string::npos) << reports_[0];
  EXPECT_EQ(window->exit_status(), kelvane::kExitRunFailed);
}

}  // namespace
