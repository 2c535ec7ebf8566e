// What daily use of the window needs: the rows of the file chosen in the
// name list, choosing the database by dialog, drop or bare argument with the
// table box completing its tables, and grids that show long names readably.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QAbstractItemView>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "test_boxes.h"
#include "file_bytes.h"
#include "params_tables.h"
#include "scratch_dir.h"
#include "window_test_kit.h"

#include "database_chooser.h"
#include "error_report.h"
#include "kv_Unit1.h"

namespace {

namespace fs = std::filesystem;
using namespace kelvane::testing;

// `long_name` is pasted into the SQL between single quotes as it stands, so it must hold no single
// quote; backslashes are plain characters there. The second table stays empty: it is there to be
// offered beside the first, and for the space in its name.
void make_sqlite_plan(const std::string& path, const std::string& long_name) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const std::string sql =
      "CREATE TABLE plan (fname TEXT, line INTEGER, item INTEGER, cntnt TEXT);"
      "INSERT INTO plan VALUES ('" + long_name + "', 1, 1, '2');"
      "CREATE TABLE \"my plan\" (fname TEXT, line INTEGER, item INTEGER, cntnt TEXT);";
  // EXPECT, not ASSERT: a failed statement is recorded and the function still goes on to close the
  // database.
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// A database of one table, "plan", whose one row changes `fname`.
void make_one_table_plan(const std::string& path, const std::string& fname) {
  // `path` has to be new: opening creates a missing file, but CREATE TABLE fails where "plan"
  // already exists. An ASSERT here leaves only this helper, so the calling test goes on after it.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const std::string sql = "CREATE TABLE plan (fname TEXT, line INTEGER, item INTEGER, cntnt TEXT);"
                          "INSERT INTO plan VALUES ('" + fname + "', 1, 1, '2');";
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

class WindowDailyUse : public WindowTest {};

// The lower grid has to follow the name list after the run has ended, from the rows the run read.
// para1.txt is chosen first and last, so that coming back to a file is checked as well as moving
// on to another.
TEST_F(WindowDailyUse, AFileChosenAfterARunShowsItsOwnChangeRows) {
  write_cdypflan_files(dir());
  auto window = window_with({"DB=" + kParamsMdb, "CL=cdypflan", "T=0", "GO"});
  // The streamed text is evaluated only when the check fails, that is, when there is a report;
  // front() is not called on an empty list.
  ASSERT_TRUE(reports_.empty()) << reports_.front();
  const struct {
    std::string fname;
    std::vector<std::string> cntnt;
  } cases[] = {
      {"para1.txt", {"-3", "7.5", "100"}},
      {"sub/para2.txt", {"0.25"}},
      {"para3.txt", {"42"}},
      {"para1.txt", {"-3", "7.5", "100"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fname);
    choose_row(window->DBGrid1, c.fname);
    // Column 2 is "cntnt", after the line and the item; the file's name has no column in this
    // grid.
    EXPECT_EQ(column_texts(window->DBGrid2, 2), c.cntnt);
  }
  EXPECT_TRUE(reports_.empty()) << reports_.front();
}

TEST_F(WindowDailyUse, DoubleClickInTheDatabaseBoxOpensTheFileDialog) {
  auto window = window_with({});
  window->show();
  QString filter;
  // The handler is set before the double click, since the checks right after the click expect the
  // dialog to have been answered already. It also copies the name filters out, as the dialog is
  // not at hand later.
  when_open<QFileDialog>([&filter](QFileDialog* dialog) {
    filter = dialog->nameFilters().join(";;");
    choose_file(*dialog, QString::fromStdString(kParamsMdb));
  });
  QTest::mouseDClick(window->Edit5, Qt::LeftButton);
  EXPECT_EQ(window->Edit5->text().toStdString(), kParamsMdb);
  // The choice has to reach `db_name` as well as the box's text.
  EXPECT_EQ(db_name, kParamsMdb);
  // The filters were joined into one string, so a pattern counts as found whichever filter holds
  // it. "(*)" stands for the filter that lets through files of any name.
  for (const char* pattern : {"*.mdb", "*.accdb", "*.sqlite", "*.db", "*.csv", "*.tsv", "*.xlsx", "*.xlsm", "*.ods",
                              "*.xls", "(*)"}) {
    EXPECT_NE(filter.indexOf(pattern), -1) << pattern;
  }
  EXPECT_TRUE(window->offered_table_names().contains("cdypflan"));
  EXPECT_TRUE(reports_.empty()) << reports_.front();
}

TEST_F(WindowDailyUse, TheTableBoxOffersSheetsAndMarksLinks) {
  auto front = window_with({test_data("access-linked/front.mdb")});
  // offered_table_names gives the bare names, while the completer's model holds the text the user
  // sees. Both are in the same order, so rows 0 and 2 of the model are "cdypflan" and
  // "local_plan".
  EXPECT_EQ(front->offered_table_names(), (QStringList{"cdypflan", "plan_rel", "local_plan"}));
  // The list says which tables are links; choosing one puts its name alone.
  const QAbstractItemModel* listed = front->Edit6->completer()->model();
  EXPECT_EQ(listed->index(0, 0).data().toString(), "cdypflan  (link to store.mdb)");
  EXPECT_EQ(listed->index(2, 0).data().toString(), "local_plan");
  auto book = window_with({test_data("shared.xlsx")});
  // A sheet whose name has a space is offered in square brackets, as a table "my plan" is offered
  // as "[my plan]".
  EXPECT_EQ(book->offered_table_names(), (QStringList{"cdypflan", "[other sheet]"}));
  EXPECT_TRUE(reports_.empty()) << reports_.front();
}

TEST_F(WindowDailyUse, ADroppedOrNamedDatabaseFillsTheBoxAndOffersItsTables) {
  const std::string plan = (dir() / "plan.sqlite").string();
  make_sqlite_plan(plan, "crop.par");
  for (const bool on_the_box : {false, true}) {
    SCOPED_TRACE(on_the_box ? "on the box" : "on the window");
    auto window = window_with({});
    // The drop event keeps only a pointer to the data, so `mime` is declared first and outlives
    // it.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(plan))});
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Straight to the filter that watches the window and its boxes: without
    // a drag in progress Qt routes no drop.
    QObject* chooser = window->findChild<DatabaseChooser*>();
    ASSERT_NE(chooser, nullptr);
    // The cast gives both branches of the conditional one type, QObject*; a line edit and the
    // window have no common pointer type of their own.
    chooser->eventFilter(on_the_box ? static_cast<QObject*>(window->Edit5) : window.get(), &drop);
    // A drop event starts out ignored, so being accepted shows that the filter took it.
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(window->Edit5->text().toStdString(), plan);
    EXPECT_EQ(db_name, plan);
    EXPECT_EQ(window->offered_table_names(), (QStringList{"plan", "[my plan]"}));
  }
  // Named alone on the command line, as a file manager passes it.
  auto window = window_with({plan});
  EXPECT_EQ(window->Edit5->text().toStdString(), plan);
  EXPECT_EQ(window->offered_table_names(), (QStringList{"plan", "[my plan]"}));
  // Of two tables, none is taken for the user.
  EXPECT_EQ(window->Edit6->text(), "");
  // The list of completions is written as the box is.
  EXPECT_EQ(window->Edit6->completer()->popup()->font(), window->Edit6->font());
  EXPECT_TRUE(reports_.empty()) << reports_.front();
}

// Where a database has a single table, its name is filled in, by three ways of naming the
// database. No GO is given, so para3.txt keeps "v=1" until the click on "go" in the last block.
TEST_F(WindowDailyUse, ADatabaseOfOneTableFillsTheTableBox) {
  write_bytes(dir() / "para3.txt", "v=1");
  const std::string plan = (dir() / "one.sqlite").string();
  make_one_table_plan(plan, "para3.txt");
  {
    SCOPED_TRACE("named on the command line");
    // The window is a temporary that lives to the end of the comparison. In the second check a
    // table named with CL= wins over the only table there is.
    EXPECT_EQ(window_with({plan})->Edit6->text(), "plan");
    EXPECT_EQ(window_with({plan, "CL=other"})->Edit6->text(), "other");
  }
  {
    SCOPED_TRACE("chosen after another database's table was typed");
    auto window = window_with({});
    window->Edit6->setText(QStringLiteral("cdypflan"));
    // Here the typed name gives way, unlike one given with CL=: "cdypflan" belonged to the
    // database before, and "plan" is the only table in the new one.
    window->choose_database(QString::fromStdString(plan));
    EXPECT_EQ(window->Edit6->text(), "plan");
  }
  {
    SCOPED_TRACE("typed into the database box, then go");
    auto window = window_with({});
    window->Edit5->setText(QString::fromStdString(plan));
    click(*window, "Button4");
    EXPECT_EQ(window->Edit6->text(), "plan");
    EXPECT_EQ(read_bytes(dir() / "para3.txt"), "v=2");
  }
  EXPECT_TRUE(reports_.empty()) << reports_.front();
}

// As a file manager starts it: in the home folder, with the database named
// and the desktop entry's option.
TEST_F(WindowDailyUse, RelativeNamesComeFromTheDatabasesFolderOrOneChosen) {
  const ScratchDir data;
  write_cdypflan_files(data.path());
  // The database is copied beside the files it names, because its folder is the one under test.
  // The fixture's own folder gets no files here, so a run that looked there would have nothing to
  // change.
  fs::copy_file(kParamsMdb, data / "params.mdb");
  auto window = window_with({"--in-database-folder", data.file("params.mdb"), "CL=cdypflan", "T=0", "GO"});
  ASSERT_TRUE(reports_.empty()) << reports_.front();
  EXPECT_EQ(read_bytes(data / "para1.txt"), kPara1After);
  auto* folder = window->findChild<QLabel*>("names_folder");
  ASSERT_NE(folder, nullptr);
  EXPECT_NE(folder->toolTip().indexOf(QString::fromStdString(data.path().string())), -1)
      << folder->toolTip().toStdString();

  // Another folder, chosen with the button beside it: the next run reads there.
  const ScratchDir other;
  // These files still hold their old values, so the new values checked at the end can come only
  // from the second run.
  write_cdypflan_files(other.path());
  window->show();
  when_open<QFileDialog>([&other](QFileDialog* dialog) {
    dialog->setDirectory(QString::fromStdString(other.path().string()));
    // QFileDialog makes accept() protected; through QDialog it is public, and being virtual it
    // still runs the file dialog's own version.
    static_cast<QDialog*>(dialog)->accept();
  });
  QTest::mouseClick(window->findChild<QPushButton*>("choose_names_folder"), Qt::LeftButton);
  EXPECT_NE(folder->toolTip().indexOf(QString::fromStdString(other.path().string())), -1)
      << folder->toolTip().toStdString();
  click(*window, "Button4");
  EXPECT_TRUE(reports_.empty()) << reports_.front();
  EXPECT_EQ(read_bytes(other / "para1.txt"), kPara1After);
  EXPECT_EQ(read_bytes(other / "para3.txt"), "v=42");
}

TEST_F(WindowDailyUse, ADatabaseChosenAfterARunIsTheOneTheNextRunReads) {
  write_cdypflan_files(dir());
  auto window = window_with({"DB=" + kParamsMdb, "CL=plan", "T=0"});
  const std::string plan = (dir() / "plan.sqlite").string();
  make_sqlite_plan(plan, "para3.txt");
  // Connected to params.mdb, which has no table "plan".
  kelvane::run_guarded([&window] { window->perform_click(window->Button3); });
  ASSERT_EQ(reports_.size(), 1u);
  // The missing table fails the connect with one report but leaves the connection open. That is
  // the state the rest of the test needs.
  ASSERT_TRUE(window->access_con->Connected());
  window->choose_database(QString::fromStdString(plan));
  // Choosing a database closes the old connection; were it left open, "go" would read params.mdb
  // again.
  EXPECT_FALSE(window->access_con->Connected());
  click(*window, "Button4");
  EXPECT_EQ(reports_.size(), 1u) << reports_.back();
  // The value tells the databases apart: plan.sqlite sets para3.txt to 2, where the table in
  // params.mdb would set it to 42.
  EXPECT_EQ(read_bytes(dir() / "para3.txt"), "v=2");
}

TEST_F(WindowDailyUse, LongNamesAreShortenedInTheMiddleWithTheWholeNameAsTooltip) {
  const std::string long_name =
      "models\\winter wheat\\calibration 2024\\site north field 17\\cultivar parameters.par";
  const std::string plan = (dir() / "plan.sqlite").string();
  make_sqlite_plan(plan, long_name);
  auto window = window_with({"DB=" + plan, "CL=plan"});
  // Connecting alone fills the name list. No run is asked for, so it does not matter that the
  // named file does not exist.
  window->perform_click(window->Button3);
  ASSERT_TRUE(reports_.empty()) << reports_.front();
  QTableView* grid = window->DBGrid1;
  for (QTableView* each : {window->DBGrid1, window->DBGrid2}) {
    EXPECT_EQ(each->textElideMode(), Qt::ElideMiddle);
    EXPECT_FALSE(each->wordWrap());
  }
  ASSERT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "fname");
  const QModelIndex name = grid->model()->index(0, 0);
  EXPECT_EQ(name.data(Qt::ToolTipRole).toString().toStdString(), long_name);
  // The two widths are checked together: the column leaves room in the grid, and the whole name is
  // wider than the column. Without the second check a name short enough to fit would pass, and
  // nothing would have been shortened.
  EXPECT_LT(grid->columnWidth(0), grid->width());
  EXPECT_GT(grid->fontMetrics().horizontalAdvance(QString::fromStdString(long_name)), grid->columnWidth(0));
}

}  // namespace
