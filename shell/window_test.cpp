// The window drives whole runs: its fixed layout, the options it starts with,
// and what a run does to the files and the grids, through its buttons.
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
#include <functional>
#include <map>
#include <gtest/gtest.h>

#include "test_boxes.h"
#include "file_bytes.h"
#include "params_tables.h"
#include "scratch_dir.h"
#include "window_test_kit.h"

#include "error_report.h"
#include "file_turn_lock.h"
#include "kv_Unit1.h"

namespace {

namespace fs = std::filesystem;
using namespace kelvane::testing;

// A run through the window, files and reports in the fixture's folder.
class WindowRun : public WindowTest {};

// Finds the row that carries the current-row mark by looking for the first row whose vertical
// header has text. It does not depend on which sign the header shows. A grid without rows or
// without a mark gives -1, which can never equal an expected row.
int marked_row(QTableView* grid) {
  for (int row = 0; row < grid->model()->rowCount(); ++row) {
    if (!grid->model()->headerData(row, Qt::Vertical).toString().isEmpty()) return row;
  }
  return -1;
}

// Checks a window that is never shown, so the numbers are those its constructor set. A change to a
// position, a text or the tab order has to be made here as well.
TEST(WindowLayout, MatchesTheDesign) {
  Tfrm_kv1 window;
  EXPECT_EQ(window.windowTitle(), "Kelvane");
  EXPECT_EQ(window.size(), QSize(383, 576));
  // A QFont sized in points answers -1 here, so this also holds that the size is set in pixels and
  // does not grow with the screen's resolution.
  EXPECT_EQ(window.font().pixelSize(), 11);

  // The boxes start empty, with a grey hint of what they take.
  const struct {
    // Held as QWidget so that buttons, boxes and grids share one list. The text and the hint are
    // compared after a cast to the type that has them, so a grid's empty entries go unchecked.
    QWidget* control;
    QRect geometry;
    QString text;
    QString hint;
  } controls[] = {
      {window.Button3, {48, 416, 289, 25}, "db connect", {}},
      {window.Edit5, {82, 8, 265, 21}, "", "database file: .mdb, .accdb, .sqlite, .csv"},
      {window.DBGrid1, {48, 83, 297, 134}, {}, {}},
      {window.Edit6, {82, 35, 265, 21}, "", "table"},
      {window.Button4, {48, 464, 289, 25}, "go", {}},
      // Down to the folder and status lines above "go", where the design
      // left the band of the hidden "db connect" empty.
      {window.DBGrid2, {48, 240, 297, 178}, {}, {}},
      {window.Button1, {48, 512, 289, 25}, "exit", {}},
  };
  for (const auto& c : controls) {
    SCOPED_TRACE(c.control->objectName().toStdString());
    EXPECT_EQ(c.control->geometry(), c.geometry);
    if (auto* button = qobject_cast<QPushButton*>(c.control)) {
      EXPECT_EQ(button->text(), c.text);
      // With both flags off, Enter in a box cannot press a button as the default one and so start
      // a run by accident.
      EXPECT_FALSE(button->isDefault());
      EXPECT_FALSE(button->autoDefault());
    }
    if (auto* edit = qobject_cast<QLineEdit*>(c.control)) {
      EXPECT_EQ(edit->text(), c.text);
      EXPECT_EQ(edit->placeholderText(), c.hint);
    }
  }
  // In a window not yet shown isVisible() is false for each control and would prove nothing.
  // isHidden() is true for a child that was itself hidden.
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
    // The width of a text depends on the fonts of the machine, so the label is held to be wide
    // enough for its words and not to an exact width.
    EXPECT_GE(c.label->width(), c.label->fontMetrics().horizontalAdvance(c.text));
  }

  // Tab order, as focus moves forward from the first control.
  QWidget* expected_order[] = {window.Edit5, window.DBGrid1, window.Edit6,
                               window.Button4, window.DBGrid2, window.Button1};
  // The walk starts at the hidden "db connect", which is not itself in the expected order. Labels
  // and other widgets that take no Tab are also links of the focus chain and are skipped. A
  // surplus Tab stop between two expected controls would be met first and fail the comparison.
  QWidget* focus = window.Button3;
  for (QWidget* expected : expected_order) {
    focus = focus->nextInFocusChain();
    while (!(focus->focusPolicy() & Qt::TabFocus)) focus = focus->nextInFocusChain();
    EXPECT_EQ(focus, expected) << expected->objectName().toStdString();
  }

  // The state before any option is read: a pause of 50 ms with the timer at rest, a default table
  // name and no connection.
  EXPECT_EQ(window.Timer1->interval(), 50);
  EXPECT_FALSE(window.Timer1->isActive());
  EXPECT_EQ(window.table1->table_name(), "cdypflan");
  EXPECT_FALSE(window.access_con->Connected());
}

// Larger, the grids take the room and the band above the buttons stays as
// designed; smaller, the gaps and then the grids give way, and "go" and
// "exit" stay the bottom two buttons, in view.
TEST(WindowLayout, TheGridsTakeTheRoomAndTheButtonsStayInView) {
  Tfrm_kv1 window;
  window.show();
  // QRect::bottom() is the last row of pixels inside the rectangle, y + height - 1. With the
  // design's numbers the band is 464 - 417 = 47, one more than the free rows between the two. It
  // is compared with a value taken the same way below, so the extra one cancels out.
  const int design_band = window.Button4->y() - window.DBGrid2->geometry().bottom();
  const int design_grids = window.DBGrid1->height() + window.DBGrid2->height();
  const struct {
    const char* name;
    QSize size;
  } cases[] = {
      {"larger", {520, 590}},
      {"design", {383, 576}},
      {"lower", {383, 420}},
      {"least", window.minimumSize()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window.resize(c.size);
    // Stops here if the window did not take the size, for example because a minimum held it
    // larger, since the checks below reckon with the size asked for.
    ASSERT_EQ(window.size(), c.size);
    // The casts give the list one element type, which the range loop needs to deduce it.
    for (QWidget* control : {static_cast<QWidget*>(window.Button4), static_cast<QWidget*>(window.Button1),
                             static_cast<QWidget*>(window.progress_label()), static_cast<QWidget*>(window.DBGrid2)}) {
      SCOPED_TRACE(control->objectName().toStdString());
      EXPECT_TRUE(window.rect().contains(control->geometry()));
    }
    // As bottom() is the last row inside, a strict "less than" lets two controls touch but not
    // overlap.
    EXPECT_LT(window.DBGrid2->geometry().bottom(), window.progress_label()->y());
    EXPECT_LT(window.progress_label()->geometry().bottom(), window.Button4->y());
    EXPECT_LT(window.Button4->geometry().bottom(), window.Button1->y());
    // The grids follow the window's width, keeping their margins.
    EXPECT_EQ(window.width() - window.DBGrid1->x() - window.DBGrid1->width(), 383 - 345);
    const int grids = window.DBGrid1->height() + window.DBGrid2->height();
    // From the design height up, each added pixel goes to the two grids together: at 590 they gain
    // 14, from 134 + 178 = 312 to 326. Below it the gaps shrink too, so there the least height of
    // each grid is what holds.
    if (c.size.height() >= 576) {
      EXPECT_EQ(grids - design_grids, c.size.height() - 576);
      EXPECT_EQ(window.Button4->y() - window.DBGrid2->geometry().bottom(), design_band);
    }
    EXPECT_GE(window.DBGrid1->height(), 40);
    EXPECT_GE(window.DBGrid2->height(), 40);
  }
  // Keeps the "least" case well below the "lower" one of 420, so that it tests a really small
  // window.
  EXPECT_LE(window.minimumSize().height(), 300);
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
    // True where GO is among the options. Options may come in any order and in either case: "go",
    // "Go" and "GO" all start the run, and "t=0x10" is read as hexadecimal, 16 ms.
    bool ran;
    // "!" takes effect together with GO: the case that has it without GO runs nothing and must not
    // ask to close.
    bool exit_clicked;
  } cases[] = {
      {"none", {}, "", "", "cdypflan", 50, false, false},
      {"database only", {db}, QString::fromStdString(kParamsMdb), "", "cdypflan", 50, false, false},
      {"empty database", {"DB="}, "", "", "cdypflan", 50, false, false},
      {"question mark is none", {"DB=?"}, "", "", "cdypflan", 50, false, false},
      {"table and pause", {"cl=empty_changes", "t=0x10"}, "", "empty_changes", "empty_changes", 16,
       false, false},
      {"! without GO", {db, "!"}, QString::fromStdString(kParamsMdb), "", "cdypflan", 50, false,
       false},
      {"GO stays open", {"go", db, "CL=empty_changes", "T=0"}, QString::fromStdString(kParamsMdb),
       "empty_changes", "empty_changes", 0, true, false},
      {"GO and !", {"!", "Go", db, "CL=empty_changes"}, QString::fromStdString(kParamsMdb),
       "empty_changes", "empty_changes", 50, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The reports belong to the fixture and outlive a window, so those of one case must not count
    // in the next.
    reports_.clear();
    auto window = window_with(c.arguments);
    EXPECT_TRUE(reports_.empty()) << (reports_.empty() ? "" : reports_.front());
    EXPECT_EQ(window->Edit5->text(), c.database_box);
    EXPECT_EQ(window->Edit6->text(), c.table_box);
    // An empty table box leaves the first grid's table at the default name, while CL= sets both
    // the box and the table.
    EXPECT_EQ(window->table1->table_name(), c.shown_table);
    EXPECT_EQ(window->Timer1->interval(), c.interval);
    // A run leaves the first grid on the name list for good.
    EXPECT_EQ(window->DataSource1->DataSet() == window->hq1.get(), c.ran);
    EXPECT_EQ(window->exit_requested(), c.exit_clicked);
  }
}

TEST_F(WindowRun, StartsWithoutOptionsWithBothBoxesEmpty) {
  auto window = window_with({});
  EXPECT_EQ(window->Edit5->text(), "");
  EXPECT_EQ(window->Edit6->text(), "");
  // db_name is not a member of the window. "?" is its value when no database is named, the same
  // text that DB=? passes.
  EXPECT_EQ(db_name, "?");
  EXPECT_EQ(window->DBGrid1->model()->rowCount(), 0);
  EXPECT_EQ(window->DBGrid2->model()->rowCount(), 0);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(WindowRun, AppliesAWholeTableAndLeavesTheGridsShowingIt) {
  // The files must be there before the window is made, because with GO the run is over when
  // window_with returns.
  write_cdypflan_files(dir());
  auto window = window_with({"DB=" + kParamsMdb, "CL=cdypflan", "T=0", "GO"});
  // The streamed text is evaluated when the assertion fails, so front() is called on a list that
  // holds a report.
  ASSERT_TRUE(reports_.empty()) << reports_.front();

  EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1After);
  EXPECT_EQ(read_bytes(dir() / "sub/para2.txt"), "x\ny\nz 0.25\n");
  EXPECT_EQ(read_bytes(dir() / "para3.txt"), "v=42");
  // A backup holds the bytes from before the run, line ends included.
  EXPECT_EQ(read_bytes(dir() / "para1.txt.bak"), kPara1Before);
  EXPECT_EQ(read_bytes(dir() / "sub/para2.txt.bak"), "x\ny\nz 9\n");
  EXPECT_EQ(read_bytes(dir() / "para3.txt.bak"), "v=1");

  std::vector<std::string> names = column_texts(window->DBGrid1, 0);
  // Sorted because the order in which the query lists the files is not part of what is tested. For
  // the same reason the marked file is looked up by name further down.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"para1.txt", "para3.txt", "sub/para2.txt"}));
  // Rows count from 0, so 2 is the last of the three files.
  EXPECT_EQ(marked_row(window->DBGrid1), 2);
  // The row grid shows the rows of the file the name grid marks, the run's
  // last, with what each item holds now.
  const std::map<std::string, std::vector<std::string>> texts_of_file = {
      {"para1.txt", {"-3", "7.5", "100"}}, {"sub/para2.txt", {"0.25"}}, {"para3.txt", {"42"}}};
  const std::string marked_file = cell(window->DBGrid1, marked_row(window->DBGrid1), 0);
  // Stops the test with the name it found; at() below would throw on a name the map lacks.
  ASSERT_EQ(texts_of_file.count(marked_file), 1u) << marked_file;
  EXPECT_EQ(window->DBGrid2->model()->columnCount(), 4);
  EXPECT_EQ(window->DBGrid2->model()->headerData(2, Qt::Horizontal).toString(), "cntnt");
  EXPECT_EQ(window->DBGrid2->model()->headerData(3, Qt::Horizontal).toString(), "now");
  EXPECT_EQ(column_texts(window->DBGrid2, 2), texts_of_file.at(marked_file));
  // "now" equals "cntnt" because the run has already written each value into the file.
  EXPECT_EQ(column_texts(window->DBGrid2, 3), texts_of_file.at(marked_file));
  EXPECT_FALSE(window->run_in_progress());
  EXPECT_TRUE(window->Button4->isEnabled());
}

// Each failure is reported once, names what was wrong, and leaves the files
// as the case says.
TEST_F(WindowRun, FailuresAreReportedByNameAndLeaveTheFilesSafe) {
  const auto cdypflan_files = [](const fs::path& folder) { write_cdypflan_files(folder); };
  const auto para1_only = [](const fs::path& folder) { write_bytes(folder / "para1.txt", "a 1 2 3\r\n"); };
  const std::string db = "DB=" + kParamsMdb;
  const struct {
    const char* name;
    // May be empty, as may `check`. Calling an empty std::function throws, so the loop tests both
    // before it calls them.
    std::function<void(const fs::path&)> prepare;
    std::vector<std::string> arguments;
    // Each text must occur somewhere in the one report. A message with the scratch folder's path
    // in it is given in pieces around that path, which differs from run to run.
    std::vector<std::string> named;
    std::vector<std::pair<std::string, std::string>> contents;  // file, bytes after the run
    std::vector<std::pair<std::string, bool>> exists;
    std::function<void(Tfrm_kv1&, const fs::path&)> check;
  } cases[] = {
      // The check before changing finds the row that names no item (a NULL
      // item is 0), and no file is changed, not even the rows before it.
      {"changes table with a missing item changes nothing",
       [](const fs::path& folder) {
         write_bytes(folder / "a.txt", "p 1 2 3\r\n");
         write_bytes(folder / "b.txt", "q 1 2\r\nr 3\r\ns 4\r\n");
       },
       {db, "CL=changes", "T=0", "GO"}, {"nothing was changed: b.txt:2:0: line 2 has no item 0"},
       {{"a.txt", "p 1 2 3\r\n"}, {"b.txt", "q 1 2\r\nr 3\r\ns 4\r\n"}}, {{"a.txt.bak", false}},
       [](Tfrm_kv1& window, const fs::path&) {
         EXPECT_EQ(window.exit_status(), kelvane::kExitRunFailed);
       }},
      {"no such table", para1_only, {db, "CL=nosuch", "T=0", "GO"}, {"nosuch"},
       {{"para1.txt", "a 1 2 3\r\n"}}, {{"para1.txt.bak", false}}, {}},
      // The rows are read before any file is touched, backups included.
      {"table without an item column", para1_only, {db, "CL=no_item_col", "T=0", "GO"}, {"item"},
       {{"para1.txt", "a 1 2 3\r\n"}}, {{"para1.txt.bak", false}}, {}},
      // Named with the full path that was tried.
      {"missing file changes no file",
       [](const fs::path& folder) {
         write_cdypflan_files(folder);
         fs::remove(folder / "para3.txt");
       },
       {db, "CL=cdypflan", "T=0", "GO"},
       {"para3.txt: cannot be read (/", "/para3.txt): No such file or directory"},
       {{"para1.txt", kPara1Before}}, {{"para1.txt.bak", false}, {"para3.txt.bak", false}}, {}},
      // A copy cannot replace a folder.
      {"failed backup",
       [](const fs::path& folder) {
         write_cdypflan_files(folder);
         // A folder under the backup's name makes the copy fail, and para1.txt must then still
         // hold its old bytes: the backup comes before the change.
         fs::create_directory(folder / "para1.txt.bak");
       },
       {db, "CL=cdypflan", "T=0", "GO"}, {"para1.txt"}, {{"para1.txt", kPara1Before}}, {}, {}},
      // Nothing named: the messages say how to name it, and what to choose from.
      {"no database", cdypflan_files, {"CL=cdypflan", "T=0", "GO"},
       {"no database given: name one with DB="}, {{"para1.txt", kPara1Before}}, {}, {}},
      {"no table in a database of several", cdypflan_files, {db, "T=0", "GO"},
       {"no table given: name one with CL=", "cdypflan", "changes"}, {{"para1.txt", kPara1Before}}, {},
       [](Tfrm_kv1& window, const fs::path&) {
         EXPECT_TRUE(window.progress_label()->text().startsWith("error: no table given"))
             << window.progress_label()->text().toStdString();
       }},
      {"failed unattended connect keeps the window open", {}, {"DB=missing.mdb", "GO", "!"},
       {"missing.mdb"}, {}, {}, [](Tfrm_kv1& window, const fs::path&) {
         // "!" closes the window after a run that went well. After a failure it stays, so that the
         // user can see what went wrong.
         EXPECT_FALSE(window.exit_requested());
       }},
      {"bad pause after a database keeps the design box and runs nothing", cdypflan_files,
       {db, "T=1.5", "CL=cdypflan", "GO", "!"}, {"\"1.5\""}, {{"para1.txt", kPara1Before}}, {},
       [](Tfrm_kv1& window, const fs::path&) {
         // DB= stands before the bad T=, so db_name already has it, but neither box is filled and
         // no connection is opened: one bad option keeps the whole sequence from starting.
         EXPECT_EQ(window.Edit5->text(), "");
         EXPECT_EQ(db_name, kParamsMdb);
         EXPECT_EQ(window.Edit6->text(), "");
         EXPECT_FALSE(window.access_con->Connected());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchDir folder;
    // The tables name files relative to the working folder, so each case moves into a folder of
    // its own before its files are made.
    QDir::setCurrent(QString::fromStdString(folder.path().string()));
    if (c.prepare) c.prepare(folder.path());
    reports_.clear();
    auto window = window_with(c.arguments);
    // Exactly one report, neither none nor the same failure told twice; the loop below also needs
    // reports_[0] to exist.
    ASSERT_EQ(reports_.size(), 1u);
    for (const std::string& text : c.named) EXPECT_NE(reports_[0].find(text), std::string::npos) << reports_[0];
    for (const auto& [file, bytes] : c.contents) EXPECT_EQ(read_bytes(folder / file), bytes) << file;
    for (const auto& [file, exists] : c.exists) EXPECT_EQ(fs::exists(folder / file), exists) << file;
    if (c.check) c.check(*window, folder.path());
    // Ends the window while its folder is still the working folder. Left to the end of the scope,
    // it would go after the move back to the fixture's folder, which in turn must come before
    // `folder` ends.
    window.reset();
    QDir::setCurrent(scratch_.path());
  }
}

// The table box shows a CSV file's one table, unless the user named one.
TEST_F(WindowRun, ACsvFileFillsTheTableBoxAtConnect) {
  write_bytes(dir() / "para3.txt", "v=1");
  write_bytes(dir() / "Run Plan.csv", "fname,line,item,cntnt\r\npara3.txt,1,1,3\r\n");
  Tfrm_kv1 window;
  window.Edit5->setText(QStringLiteral("Run Plan.csv"));
  // "go" is clicked without "db connect" before it, so the run has to open the connection itself
  // and fill the table box before it reads the table.
  window.perform_click(window.Button4);
  EXPECT_EQ(window.Edit6->text(), "[Run Plan]");
  EXPECT_EQ(window.table1->table_name(), "[Run Plan]");
  EXPECT_EQ(read_bytes(dir() / "para3.txt"), "v=3");

  auto named = window_with({"DB=Run Plan.csv", "CL=other", "GO"});
  // The name the user gave stays in the box even though the file has no such table; the run then
  // fails and names the table there is.
  EXPECT_EQ(named->Edit6->text(), "other");
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("its table is \"Run Plan\""), std::string::npos) << reports_[0];
}

TEST_F(WindowRun, WaitsAnsweringForAnotherRunsTurnOnAFile) {
  write_cdypflan_files(dir());
  // Another run, here in the test, has the turn of the files beside para1.txt.
  kelvane::SleepWaits no_pause{std::chrono::milliseconds(0)};
  // Held by pointer so that the callback below can give up the turn in the middle of the window's
  // run.
  auto other_run = std::make_unique<kelvane::FileTurnLock>("para1.txt", no_pause, kelvane::system_files());
  auto window = window_with({"DB=" + kParamsMdb, "CL=cdypflan", "T=0"});
  QString said_while_waiting;
  // The click further down returns when the run is over, so what happens during the wait has to
  // come from a timer. It fires because the waiting run keeps the event loop going.
  QTimer::singleShot(300, window.get(), [&] {
    said_while_waiting = window->progress_label()->text();
    EXPECT_TRUE(window->run_in_progress());
    EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1Before);
    // Gives the turn back; without this the run would go on waiting and the click would not
    // return.
    other_run.reset();
  });
  click(*window, "Button4");
  // Compared up to "para" because para1.txt and para3.txt lie in the same folder and either may be
  // the first to wait.
  EXPECT_TRUE(said_while_waiting.startsWith("waiting for another run on para"))
      << said_while_waiting.toStdString();
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1After);
  EXPECT_EQ(read_bytes(dir() / "para1.txt.bak"), kPara1Before);
}

TEST_F(WindowRun, GoAndExitDuringARunLetItFinishThenClose) {
  write_cdypflan_files(dir());
  // T=40 slows the run, where other tests use T=0, so that the shot after 60 ms falls inside it. A
  // shorter pause could let the run end first.
  auto window = window_with({"DB=" + kParamsMdb, "CL=cdypflan", "T=40"});
  window->show();
  // Both flags start at the value that fails, so the test cannot pass if the callback never runs.
  bool saw_run_in_progress = false;
  bool moved_during_run = true;
  QTimer::singleShot(60, window.get(), [&] {
    saw_run_in_progress = window->run_in_progress();
    window->perform_click(window->Button4);  // no second run
    // A click in the name list does not move the file in work.
    const auto file_in_work = window->hq1->current_row();
    // Picks a row other than the one in work: row 1 when row 0 is in work, otherwise row 0.
    const int other_row = file_in_work == std::optional<std::size_t>(0) ? 1 : 0;
    window->DBGrid1->selectionModel()->setCurrentIndex(
        window->DBGrid1->model()->index(other_row, 0), QItemSelectionModel::ClearAndSelect);
    moved_during_run = window->hq1->current_row() != file_in_work;
    click(*window, "Button1");                // "exit" waits for the run
    EXPECT_TRUE(window->isVisible());
    // The close box asks whether to stop; the answer "go on" waits too.
    when_open<QMessageBox>([](QMessageBox* box) { box->findChild<QPushButton*>("go_on")->click(); });
    // The box's answer is arranged beforehand because close() does not return until the question
    // is answered.
    window->close();
    EXPECT_TRUE(window->isVisible());
  });
  click(*window, "Button4");
  EXPECT_TRUE(saw_run_in_progress);
  EXPECT_FALSE(moved_during_run);
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1After);
  EXPECT_EQ(read_bytes(dir() / "para1.txt.bak"), kPara1Before);
  // When the click returns the run is done but the window is still open. The exit asked for
  // earlier is carried out by the event loop, which processEvents() turns once.
  EXPECT_TRUE(window->isVisible());
  QApplication::processEvents();
  EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowRun, UnattendedRunWithExitAsksToClose) {
  write_cdypflan_files(dir());
  // GO comes first and DB= last, so the run must wait until the whole command line has been read.
  auto window = window_with({"GO", "T=0", "CL=cdypflan", "!", "DB=" + kParamsMdb});
  EXPECT_TRUE(reports_.empty());
  EXPECT_TRUE(window->exit_requested());
  EXPECT_EQ(read_bytes(dir() / "para3.txt"), "v=42");
}

}  // namespace
