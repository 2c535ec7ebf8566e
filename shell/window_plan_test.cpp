// The window's dry run and restore: what the grids and the band show, and
// that the files stay as they are or come back from their backups.
#include <QDir>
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

namespace {

namespace fs = std::filesystem;
using namespace kelvane::testing;

class WindowPlan : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.isValid());
    previous_dir_ = QDir::currentPath();
    QDir::setCurrent(scratch_.path());
    kelvane::set_error_report_sink([this](const std::string& text) { reports_.push_back(text); });
    write_cdypflan_files(dir());
  }
  void TearDown() override {
    kelvane::set_error_report_sink({});
    QDir::setCurrent(previous_dir_);
  }
  fs::path dir() const { return fs::path(scratch_.path().toStdString()); }

  std::unique_ptr<Tfrm_kv1> window_with(std::vector<std::string> options) {
    options.insert(options.end(), {"DB=" + kParamsMdb, "CL=cdypflan", "T=0", "GO"});
    auto window = std::make_unique<Tfrm_kv1>(std::move(options));
    kelvane::run_guarded([&window] { window->FormShow(window.get()); });
    return window;
  }

  QTemporaryDir scratch_;
  QString previous_dir_;
  std::vector<std::string> reports_;
};

std::string cell(QTableView* grid, int row, int column) {
  return grid->model()->index(row, column).data().toString().toStdString();
}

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
  reports_.clear();
  auto failing = window_with({"--dry-run"});
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("para3.txt: cannot be read"), std::string::npos) << reports_[0];
  EXPECT_EQ(failing->exit_status(), kelvane::kExitRunFailed);
}

TEST_F(WindowPlan, RestoreAfterARun) {
  window_with({});
  ASSERT_EQ(read_bytes(dir() / "para1.txt"), kPara1After);
  fs::remove(dir() / "para3.txt.bak");
  auto window = window_with({"--restore"});
  EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1Before);
  EXPECT_EQ(read_bytes(dir() / "sub/para2.txt"), "x\ny\nz 9\n");
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("para3.txt.bak"), std::string::npos) << reports_[0];
  EXPECT_EQ(window->exit_status(), kelvane::kExitRunFailed);
}

}  // namespace
