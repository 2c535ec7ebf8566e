// The main window: its layout, and whole runs driven through its buttons.
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

#include "test_boxes.h"
#include "test_files.h"

#include "error_report.h"
#include "file_turn_lock.h"
#include "kv_Unit1.h"

namespace {

namespace fs = std::filesystem;
using namespace kelvane::testing;

std::vector<std::string> column_texts(QTableView* grid, int column) {
  std::vector<std::string> texts;
  for (int row = 0; row < grid->model()->rowCount(); ++row) {
    texts.push_back(grid->model()->index(row, column).data().toString().toStdString());
  }
  return texts;
}

int marked_row(QTableView* grid) {
  for (int row = 0; row < grid->model()->rowCount(); ++row) {
    if (!grid->model()->headerData(row, Qt::Vertical).toString().isEmpty()) return row;
  }
  return -1;
}

// A scratch folder as the current directory, and the error reports recorded.
class WindowRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.isValid());
    previous_dir_ = QDir::currentPath();
    QDir::setCurrent(scratch_.path());
    kelvane::set_error_report_sink([this](const std::string& text) { reports_.push_back(text); });
  }
  void TearDown() override {
    kelvane::set_error_report_sink({});
    QDir::setCurrent(previous_dir_);
  }

  fs::path dir() const { return fs::path(scratch_.path().toStdString()); }

  std::unique_ptr<Tfrm_kv1> window_with(std::vector<std::string> arguments) {
    auto window = std::make_unique<Tfrm_kv1>(std::move(arguments));
    kelvane::run_guarded([&window] { window->FormShow(window.get()); });
    return window;
  }

  QTemporaryDir scratch_;
  QString previous_dir_;
  std::vector<std::string> reports_;
};

TEST(WindowLayout, MatchesTheDesign) {
  Tfrm_kv1 window;
  EXPECT_EQ(window.windowTitle(), "Kelvane");
  EXPECT_EQ(window.size(), QSize(383, 576));
  EXPECT_EQ(window.font().pixelSize(), 11);

  const struct {
    QWidget* control;
    QRect geometry;
    QString text;
  } controls[] = {
      {window.Button3, {48, 416, 289, 25}, "db connect"},
      {window.Edit5, {82, 8, 265, 21}, "demo_daten_v2.mdb"},
      {window.DBGrid1, {48, 83, 297, 134}, {}},
      {window.Edit6, {82, 35, 265, 21}, "Edit6"},
      {window.Button4, {48, 464, 289, 25}, "go"},
      {window.DBGrid2, {48, 240, 297, 154}, {}},
      {window.Button1, {48, 512, 289, 25}, "exit"},
  };
  for (const auto& c : controls) {
    SCOPED_TRACE(c.control->objectName().toStdString());
    EXPECT_EQ(c.control->geometry(), c.geometry);
    if (auto* button = qobject_cast<QPushButton*>(c.control)) {
      EXPECT_EQ(button->text(), c.text);
      EXPECT_FALSE(button->isDefault());
      EXPECT_FALSE(button->autoDefault());
    }
    if (auto* edit = qobject_cast<QLineEdit*>(c.control)) {
      EXPECT_EQ(edit->text(), c.text);
    }
  }
  EXPECT_TRUE(window.Button3->isHidden());

  const struct {
    QLabel* label;
    QPoint position;
    QString text;
  } labels[] = {
      {window.Label1, {27, 8}, "database"},
      {window.Label2, {27, 37}, "tablename"},
      {window.Label3, {27, 64}, "name list of destination  files"},
      {window.Label4, {27, 223}, "parm list of current destination  files"},
  };
  for (const auto& c : labels) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(c.label->pos(), c.position);
    EXPECT_EQ(c.label->text(), c.text);
    EXPECT_GE(c.label->width(), c.label->fontMetrics().horizontalAdvance(c.text));
  }

  // Tab order, as focus moves forward from the first control.
  QWidget* expected_order[] = {window.Edit5, window.DBGrid1, window.Edit6,
                               window.Button4, window.DBGrid2, window.Button1};
  QWidget* focus = window.Button3;
  for (QWidget* expected : expected_order) {
    focus = focus->nextInFocusChain();
    while (!(focus->focusPolicy() & Qt::TabFocus)) focus = focus->nextInFocusChain();
    EXPECT_EQ(focus, expected) << expected->objectName().toStdString();
  }

  EXPECT_EQ(window.Timer1->interval(), 50);
  EXPECT_FALSE(window.Timer1->isActive());
  EXPECT_EQ(window.table1->table_name(), "cdypflan");
  EXPECT_FALSE(window.access_con->Connected());
}

TEST_F(WindowRun, OptionsFillTheBoxesAndStartTheSequence) {
  const std::string db = "DB=" + kParamsMdb;
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    QString database_box;
    QString table_box;
    std::string shown_table;
    int interval;
    bool ran;
    bool exit_clicked;
  } cases[] = {
      {"none", {}, "?", "Edit6", "cdypflan", 50, false, false},
      {"database only", {db}, QString::fromStdString(kParamsMdb), "Edit6", "cdypflan", 50, false, false},
      {"empty database", {"DB="}, "", "Edit6", "cdypflan", 50, false, false},
      {"question mark is none", {"DB=?"}, "?", "Edit6", "cdypflan", 50, false, false},
      {"table and pause", {"cl=empty_changes", "t=0x10"}, "?", "empty_changes", "empty_changes", 16,
       false, false},
      {"! without GO", {db, "!"}, QString::fromStdString(kParamsMdb), "Edit6", "cdypflan", 50, false,
       false},
      {"GO stays open", {"go", db, "CL=empty_changes", "T=0"}, QString::fromStdString(kParamsMdb),
       "empty_changes", "empty_changes", 0, true, false},
      {"GO and !", {"!", "Go", db, "CL=empty_changes"}, QString::fromStdString(kParamsMdb),
       "empty_changes", "empty_changes", 50, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reports_.clear();
    auto window = window_with(c.arguments);
    EXPECT_TRUE(reports_.empty()) << (reports_.empty() ? "" : reports_.front());
    EXPECT_EQ(window->Edit5->text(), c.database_box);
    EXPECT_EQ(window->Edit6->text(), c.table_box);
    EXPECT_EQ(window->table1->table_name(), c.shown_table);
    EXPECT_EQ(window->Timer1->interval(), c.interval);
    // A run leaves the first grid on the name list for good.
    EXPECT_EQ(window->DataSource1->DataSet() == window->hq1.get(), c.ran);
    EXPECT_EQ(window->exit_requested(), c.exit_clicked);
  }
}

TEST_F(WindowRun, StartsWithoutOptionsShowingTheUnchosenDatabase) {
  auto window = window_with({});
  EXPECT_EQ(window->Edit5->text(), "?");
  EXPECT_EQ(window->Edit6->text(), "Edit6");
  EXPECT_EQ(db_name, "?");
  EXPECT_EQ(window->DBGrid1->model()->rowCount(), 0);
  EXPECT_EQ(window->DBGrid2->model()->rowCount(), 0);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(WindowRun, AppliesAWholeTableAndLeavesTheGridsShowingIt) {
  write_cdypflan_files(dir());
  auto window = window_with({"DB=" + kParamsMdb, "CL=cdypflan", "T=0", "GO"});
  ASSERT_TRUE(reports_.empty()) << reports_.front();

  EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1After);
  EXPECT_EQ(read_bytes(dir() / "sub/para2.txt"), "x\ny\nz 0.25\n");
  EXPECT_EQ(read_bytes(dir() / "para3.txt"), "v=42\n");
  EXPECT_EQ(read_bytes(dir() / "para1.txt.bak"), kPara1Before);
  EXPECT_EQ(read_bytes(dir() / "sub/para2.txt.bak"), "x\ny\nz 9\n");
  EXPECT_EQ(read_bytes(dir() / "para3.txt.bak"), "v=1");

  std::vector<std::string> names = column_texts(window->DBGrid1, 0);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"para1.txt", "para3.txt", "sub/para2.txt"}));
  EXPECT_EQ(marked_row(window->DBGrid1), 2);
  const std::string last_file = column_texts(window->DBGrid1, 0).back();
  EXPECT_EQ(window->DBGrid2->model()->columnCount(), 3);
  EXPECT_EQ(window->DBGrid2->model()->headerData(2, Qt::Horizontal).toString(), "cntnt");
  EXPECT_EQ(marked_row(window->DBGrid2), window->DBGrid2->model()->rowCount() - 1);
  EXPECT_FALSE(window->run_in_progress());
  EXPECT_TRUE(window->Button4->isEnabled());
  EXPECT_FALSE(last_file.empty());
}

// The check before changing finds the row that names no item, and no file
// is changed: not even the rows before it, nor the other file's.
TEST_F(WindowRun, ChangesTableWithAMissingItemChangesNothing) {
  write_bytes(dir() / "a.txt", "p 1 2 3\r\n");
  write_bytes(dir() / "b.txt", "q 1 2\r\nr 3\r\ns 4\r\n");
  auto window = window_with({"DB=" + kParamsMdb, "CL=changes", "T=0", "GO"});

  EXPECT_EQ(read_bytes(dir() / "a.txt"), "p 1 2 3\r\n");
  EXPECT_EQ(read_bytes(dir() / "b.txt"), "q 1 2\r\nr 3\r\ns 4\r\n");
  EXPECT_FALSE(fs::exists(dir() / "a.txt.bak"));
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("nothing was changed: b.txt:2:0: line 2 has no item 0"), std::string::npos)
      << reports_[0];
  EXPECT_EQ(window->exit_status(), kelvane::kExitRunFailed);
}

TEST_F(WindowRun, BadTablesTouchNothing) {
  write_bytes(dir() / "para1.txt", "a 1 2 3\r\n");
  const struct {
    const char* table;
    const char* named;
    bool backup_made;
  } cases[] = {
      {"nosuch", "nosuch", false},
      // The rows are read before any file is touched, backups included.
      {"no_item_col", "item", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    reports_.clear();
    fs::remove(dir() / "para1.txt.bak");
    auto window = window_with({"DB=" + kParamsMdb, std::string("CL=") + c.table, "T=0", "GO"});
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find(c.named), std::string::npos) << reports_[0];
    EXPECT_EQ(read_bytes(dir() / "para1.txt"), "a 1 2 3\r\n");
    EXPECT_EQ(fs::exists(dir() / "para1.txt.bak"), c.backup_made);
  }
}

// The table box shows a CSV file's one table, unless the user named one.
TEST_F(WindowRun, ACsvFileFillsTheTableBoxAtConnect) {
  write_bytes(dir() / "para3.txt", "v=1");
  write_bytes(dir() / "Run Plan.csv", "fname,line,item,cntnt\r\npara3.txt,1,1,3\r\n");
  Tfrm_kv1 window;
  window.Edit5->setText(QStringLiteral("Run Plan.csv"));
  window.perform_click(window.Button4);
  EXPECT_EQ(window.Edit6->text(), "[Run Plan]");
  EXPECT_EQ(window.table1->table_name(), "[Run Plan]");
  EXPECT_EQ(read_bytes(dir() / "para3.txt"), "v=3\n");

  auto named = window_with({"DB=Run Plan.csv", "CL=other", "GO"});
  EXPECT_EQ(named->Edit6->text(), "other");
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("its table is \"Run Plan\""), std::string::npos) << reports_[0];
}

TEST_F(WindowRun, MissingFileChangesNoFile) {
  write_cdypflan_files(dir());
  fs::remove(dir() / "para3.txt");
  auto window = window_with({"DB=" + kParamsMdb, "CL=cdypflan", "T=0", "GO"});
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("para3.txt: cannot be read (" + dir().string() + "/para3.txt): No such file or directory"), std::string::npos)
      << reports_[0];
  EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1Before);
  EXPECT_FALSE(fs::exists(dir() / "para1.txt.bak"));
  EXPECT_FALSE(fs::exists(dir() / "para3.txt.bak"));
}

TEST_F(WindowRun, FailedBackupLeavesTheFileUntouched) {
  write_cdypflan_files(dir());
  fs::create_directory(dir() / "para1.txt.bak");  // a copy cannot replace a folder
  auto window = window_with({"DB=" + kParamsMdb, "CL=cdypflan", "T=0", "GO"});
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("para1.txt"), std::string::npos) << reports_[0];
  EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1Before);
}

TEST_F(WindowRun, WaitsAnsweringForAnotherRunsTurnOnAFile) {
  write_cdypflan_files(dir());
  // Another run, here in the test, has the turn of the files beside para1.txt.
  kelvane::SleepWaits no_pause{std::chrono::milliseconds(0)};
  auto other_run = std::make_unique<kelvane::FileTurnLock>("para1.txt", no_pause);
  auto window = window_with({"DB=" + kParamsMdb, "CL=cdypflan", "T=0"});
  QString said_while_waiting;
  QTimer::singleShot(300, window.get(), [&] {
    said_while_waiting = window->progress_label()->text();
    EXPECT_TRUE(window->run_in_progress());
    EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1Before);
    other_run.reset();
  });
  window->Button4->click();
  EXPECT_TRUE(said_while_waiting.startsWith("waiting for another run on para"))
      << said_while_waiting.toStdString();
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1After);
  EXPECT_EQ(read_bytes(dir() / "para1.txt.bak"), kPara1Before);
}

TEST_F(WindowRun, GoAndExitDuringARunLetItFinishThenClose) {
  write_cdypflan_files(dir());
  auto window = window_with({"DB=" + kParamsMdb, "CL=cdypflan", "T=40"});
  window->show();
  bool saw_run_in_progress = false;
  bool moved_during_run = true;
  QTimer::singleShot(60, window.get(), [&] {
    saw_run_in_progress = window->run_in_progress();
    window->perform_click(window->Button4);  // no second run
    // A click in the name list does not move the file in work.
    const auto file_in_work = window->hq1->current_row();
    const int other_row = file_in_work == std::optional<std::size_t>(0) ? 1 : 0;
    window->DBGrid1->selectionModel()->setCurrentIndex(
        window->DBGrid1->model()->index(other_row, 0), QItemSelectionModel::ClearAndSelect);
    moved_during_run = window->hq1->current_row() != file_in_work;
    window->Button1->click();                // "exit" waits for the run
    EXPECT_TRUE(window->isVisible());
    // The close box asks whether to stop; the answer "go on" waits too.
    when_open<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
    window->close();
    EXPECT_TRUE(window->isVisible());
  });
  window->Button4->click();
  EXPECT_TRUE(saw_run_in_progress);
  EXPECT_FALSE(moved_during_run);
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1After);
  EXPECT_EQ(read_bytes(dir() / "para1.txt.bak"), kPara1Before);
  EXPECT_TRUE(window->isVisible());
  QApplication::processEvents();
  EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowRun, FailedUnattendedConnectSkipsTheRestAndKeepsTheWindowOpen) {
  auto window = window_with({"DB=" + (dir() / "missing.mdb").string(), "GO", "!"});
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("missing.mdb"), std::string::npos) << reports_[0];
  EXPECT_FALSE(window->exit_requested());
}

TEST_F(WindowRun, BadPauseAfterADatabaseKeepsTheDesignBoxAndRunsNothing) {
  write_cdypflan_files(dir());
  auto window = window_with({"DB=" + kParamsMdb, "T=1.5", "CL=cdypflan", "GO", "!"});
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("\"1.5\""), std::string::npos) << reports_[0];
  EXPECT_EQ(window->Edit5->text(), "demo_daten_v2.mdb");
  EXPECT_EQ(db_name, kParamsMdb);
  EXPECT_EQ(window->Edit6->text(), "Edit6");
  EXPECT_FALSE(window->access_con->Connected());
  EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1Before);
}

TEST_F(WindowRun, UnattendedRunWithExitAsksToClose) {
  write_cdypflan_files(dir());
  auto window = window_with({"GO", "T=0", "CL=cdypflan", "!", "DB=" + kParamsMdb});
  EXPECT_TRUE(reports_.empty());
  EXPECT_TRUE(window->exit_requested());
  EXPECT_EQ(read_bytes(dir() / "para3.txt"), "v=42\n");
}

}  // namespace
