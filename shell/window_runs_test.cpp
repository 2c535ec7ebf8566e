// The window over a table of many runs and in dry-run mode: the run list
// and the files of the run chosen, "go" applying that run only, the dry-run
// box, the status band's shortened texts and its count of rows done.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <tuple>

#include "file_bytes.h"
#include "params_tables.h"
#include "status_band.h"
#include "window_run.h"
#include "window_test_kit.h"

#include "exit_status.h"
#include "kv_Unit1.h"

namespace {

namespace fs = std::filesystem;
using namespace kelvane::testing;

// "plan" drives runs 1, 2 and 10 (listed in that order, though stored
// otherwise), with a row every run shares (c.par, run NULL); "flat" has no
// run column.
void make_runs_database(const std::string& path) {
  sqlite3* db = nullptr;
  // The ASSERT leaves this helper only, not the test that called it.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // The run column has no declared type, so SQLite keeps 10 as a number and '2' as text. The text
  // '2' and the number 2 must count as one run, and the runs must be listed by value: as text,
  // "10" would come before "2".
  const char* sql =
      "CREATE TABLE plan (run, fname TEXT, line INTEGER, item INTEGER, cntnt TEXT);"
      "INSERT INTO plan VALUES (10, 'b.par', 1, 1, '30');"
      "INSERT INTO plan VALUES ('2', 'b.par', 1, 1, '20');"
      "INSERT INTO plan VALUES (2, 'a.par', 1, 2, '22');"
      "INSERT INTO plan VALUES (NULL, 'c.par', 1, 1, '0.5');"
      "INSERT INTO plan VALUES (1, 'a.par', 1, 1, '11');"
      "CREATE TABLE flat (fname TEXT, line INTEGER, item INTEGER, cntnt TEXT);"
      "INSERT INTO flat VALUES ('a.par', 1, 1, '5');";
  // An EXPECT, so that the database is closed even when a statement fails.
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

class WindowRuns : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    make_runs_database(database_);
    // Each file has one line, with its values as items: run 1 sets item 1 of a.par to 11, giving
    // "a 11 2", while run 2 sets item 2 to 22.
    write_bytes(dir() / "a.par", "a 1 2\n");
    write_bytes(dir() / "b.par", "b 3\n");
    write_bytes(dir() / "c.par", "c 4\n");
  }
  // Unlike the plan tests' helper this adds no "GO": a window only lists the table's files unless
  // the test asks for a run or clicks "go".
  std::unique_ptr<Tfrm_kv1> window_over(const std::string& table, std::vector<std::string> options = {}) {
    options.insert(options.begin(), {"DB=" + database_, "CL=" + table});
    return window_with(options);
  }
  // Set while the fixture is constructed, so the folder must exist before SetUp; the database file
  // itself is made there.
  std::string database_ = (dir() / "runs.sqlite").string();
};

QComboBox* run_list(const Tfrm_kv1& window) { return control<QComboBox>(window, "run_list"); }

// Steps through the list with the arrow keys, as a user would, to `run`.
void choose_run(const Tfrm_kv1& window, const QString& run) {
  QComboBox* list = run_list(window);
  const int wanted = list->findText(run);
  // A run that is not in the list gives -1, which the arrow keys could not reach from a chosen
  // run; the helper returns before the loop.
  ASSERT_GE(wanted, 0) << run.toStdString();
  // With nothing chosen the index is -1, so the first press is Down: run "10", at index 2, takes
  // three. The runs passed on the way are chosen in turn, as they would be for a user.
  while (list->currentIndex() != wanted) {
    QTest::keyClick(list, list->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
  }
}

std::string band(const Tfrm_kv1& window) { return window.progress_label()->text().toStdString(); }

// Choosing a run refills both grids: the name list with the files of that run and of the shared
// row, the row grid with the rows of the first file.
TEST_F(WindowRuns, TheListOffersTheRunsAndTheNameListShowsTheChosenRunsFiles) {
  auto window = window_over("plan");
  ASSERT_TRUE(reports_.empty()) << reports_.front();
  EXPECT_FALSE(run_list(*window)->isHidden());
  EXPECT_EQ(window->offered_runs(), (QStringList{"1", "2", "10"}));
  // Nothing is chosen for the user.
  EXPECT_EQ(run_list(*window)->currentIndex(), -1);
  // The files stand in the order in which their rows for the run are stored. For run 1 the shared
  // c.par row is stored before the a.par row, so c.par comes first and its 0.5 fills the row grid.
  const struct {
    QString run;
    std::vector<std::string> files;
    std::vector<std::string> first_files_cntnt;
  } cases[] = {
      {"2", {"b.par", "a.par", "c.par"}, {"20"}},
      {"10", {"b.par", "c.par"}, {"30"}},
      {"1", {"c.par", "a.par"}, {"0.5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.run.toStdString());
    choose_run(*window, c.run);
    EXPECT_EQ(column_texts(window->DBGrid1, 0), c.files);
    EXPECT_EQ(column_texts(window->DBGrid2, 2), c.first_files_cntnt);
  }
  // The table also holds a row of run 2 for a.par, with 22; only 11 may show while run 1 is
  // chosen.
  choose_row(window->DBGrid1, "a.par");
  EXPECT_EQ(column_texts(window->DBGrid2, 2), (std::vector<std::string>{"11"}));
  EXPECT_TRUE(reports_.empty()) << reports_.front();

  // A table of one run has no list; one chosen afterwards in the box gets it.
  auto flat = window_over("flat");
  EXPECT_TRUE(run_list(*flat)->isHidden());
  EXPECT_TRUE(control<QLabel>(*flat, "run_label")->isHidden());
  // setText does not emit editingFinished, so the signal is emitted by hand, as if the cursor had
  // left the box.
  flat->Edit6->setText("plan");
  emit flat->Edit6->editingFinished();
  EXPECT_EQ(flat->offered_runs(), (QStringList{"1", "2", "10"}));
}

// Typed into the table box, a table of many runs gets its list once it is
// picked among the completions or the cursor leaves the box; a window closed
// with the cursor in a box ends without calling back into what is gone.
TEST_F(WindowRuns, ATableTypedInTheBoxGetsItsRunList) {
  // Picking types only "pl" and leaves the rest to the completion; the other way types the whole
  // name and leaves the box with Tab.
  for (const bool picked : {true, false}) {
    SCOPED_TRACE(picked ? "picked among the completions" : "typed and left");
    auto window = window_over("flat");
    window->show();
    window->activateWindow();
    // Focus and the completion list depend on an active window, so the typing waits for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_TRUE(run_list(*window)->isHidden());
    window->Edit6->setFocus();
    // The box still holds "flat"; selected, it is replaced by the typing instead of being added
    // to.
    window->Edit6->selectAll();
    QTest::keyClicks(window->Edit6, picked ? "pl" : "plan");
    QWidget* completions = window->Edit6->completer()->popup();
    ASSERT_TRUE(completions->isVisible());
    if (picked) {
      auto* list = qobject_cast<QAbstractItemView*>(completions);
      ASSERT_NE(list, nullptr);
      // An item view takes its mouse events on the viewport, and visualRect gives positions in the
      // viewport's coordinates.
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
      // Lets calls queued by the pick run before the box and the list are checked.
      QApplication::processEvents();
      EXPECT_EQ(window->Edit6->text(), "plan");
    } else {
      // The completion list is closed first, so that Tab works on the box itself and moves the
      // cursor out of it.
      QTest::keyClick(completions, Qt::Key_Escape);
      QTest::keyClick(window->Edit6, Qt::Key_Tab);
      EXPECT_FALSE(window->Edit6->hasFocus());
    }
    EXPECT_FALSE(run_list(*window)->isHidden());
    EXPECT_EQ(window->offered_runs(), (QStringList{"1", "2", "10"}));
    // The cursor goes back into the box so that the window is destroyed while the box has the
    // focus; anything that losing it sets off then meets a window already going. Errors from this
    // would show in the check after the loop.
    window->Edit6->setFocus();
    window.reset();
  }
  EXPECT_TRUE(reports_.empty()) << reports_.front();
}

// Run 10 sets b.par from 3 to 30 and the shared row sets c.par from 4 to 0.5, hence 2 files and 2
// rows. a.par has rows for runs 1 and 2 only and stays as it was.
TEST_F(WindowRuns, GoAppliesTheChosenRunAndTheRowsEveryRunShares) {
  auto window = window_over("plan", {"T=0"});
  choose_run(*window, "10");
  click(*window, "Button4");
  ASSERT_TRUE(reports_.empty()) << reports_.front();
  EXPECT_EQ(read_bytes(dir() / "b.par"), "b 30\n");
  EXPECT_EQ(read_bytes(dir() / "c.par"), "c 0.5\n");
  EXPECT_EQ(read_bytes(dir() / "a.par"), "a 1 2\n");
  EXPECT_EQ(band(*window), "2 files, 2 rows applied; .bak copies beside them");
  EXPECT_EQ(window->exit_status(), kelvane::kExitSuccess);
}

TEST_F(WindowRuns, RunFromTheCommandLineIsChosenAndShownAtOnce) {
  auto window = window_over("plan", {"--run=2"});
  ASSERT_TRUE(reports_.empty()) << reports_.front();
  EXPECT_EQ(run_list(*window)->currentText(), "2");
  EXPECT_EQ(column_texts(window->DBGrid1, 0), (std::vector<std::string>{"b.par", "a.par", "c.par"}));
  // Without "GO" the run is chosen and listed but not applied.
  EXPECT_EQ(read_bytes(dir() / "a.par"), "a 1 2\n");

  // With "GO" the same option applies the run at once: a.par gets its 11, and b.par, which has no
  // row for run 1, keeps its text.
  auto unattended = window_over("plan", {"--run=1", "T=0", "GO"});
  ASSERT_TRUE(reports_.empty()) << reports_.front();
  EXPECT_EQ(read_bytes(dir() / "a.par"), "a 11 2\n");
  EXPECT_EQ(read_bytes(dir() / "b.par"), "b 3\n");
}

// A missing choice and an unknown run both fail before a file is touched, and both leave the list
// filled, so that the user can choose and go on in the same window.
TEST_F(WindowRuns, WithoutARunChosenNothingIsWrittenAndTheMessageSaysWhereToChoose) {
  const struct {
    const char* name;
    std::vector<std::string> options;
    std::string message;
  } cases[] = {
      {"none chosen", {"T=0", "GO"},
       "table \"plan\" has a run column: choose the run in the list \"run\" above the file names "
       "(its runs: 1, 2, 10)"},
      {"--run not in the table", {"--run=7", "T=0", "GO"},
       "--run=7: table \"plan\" has no rows for run 7: choose the run in the list \"run\" above the file "
       "names (its runs: 1, 2, 10)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so that the one report counted below is from this window's own start.
    reports_.clear();
    auto window = window_over("plan", c.options);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0], c.message);
    EXPECT_EQ(window->exit_status(), kelvane::kExitRunFailed);
    EXPECT_EQ(window->offered_runs(), (QStringList{"1", "2", "10"}));
    // A rewritten file leaves a .bak beside it, so none of the three may have one yet.
    for (const char* file : {"a.par", "b.par", "c.par"}) EXPECT_FALSE(fs::exists(dir() / (std::string(file) + ".bak")));
    // Chosen now, the same window's "go" applies it.
    reports_.clear();
    // The choice in the list takes the place of what the command line gave, even of --run=7, while
    // T=0 still holds.
    choose_run(*window, "2");
    click(*window, "Button4");
    EXPECT_TRUE(reports_.empty()) << reports_.front();
    EXPECT_EQ(read_bytes(dir() / "b.par"), "b 20\n");
    // Moving the backups over the files restores the texts and also removes the .bak names, which
    // the next case expects to be absent. Run 2 with the shared row changes all three files, so
    // there are three backups to move.
    for (const char* file : {"a.par", "b.par", "c.par"}) {
      fs::rename(dir() / (std::string(file) + ".bak"), dir() / file);
    }
  }
}

// The cdypflan table over its files in the fixture's folder.
class WindowDryRun : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    write_cdypflan_files(dir());
  }
};

// The box decides at each "go" whether files are written: first set by the option and cleared by
// the user, then the other way round.
TEST_F(WindowDryRun, SaysSoAndLetsTheUserApplyForReal) {
  auto window = window_with({"DB=" + kParamsMdb, "CL=cdypflan", "T=0", "--dry-run"});
  auto* dry_run = control<QCheckBox>(*window, "dry_run");
  EXPECT_TRUE(dry_run->isChecked());
  // Before "go" the band already names the mode; "nothing written" is looked for only after the
  // click, when a dry run has been made.
  EXPECT_TRUE(band(*window).starts_with("dry run:")) << band(*window);
  click(*window, "Button4");
  ASSERT_TRUE(reports_.empty()) << reports_.front();
  EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1Before);
  EXPECT_TRUE(band(*window).starts_with("dry run: nothing written")) << band(*window);

  // A check box answers clicks on its mark and its text, not on empty space beside them, so the
  // click goes near the left edge, at half the height.
  QTest::mouseClick(dry_run, Qt::LeftButton, {}, QPoint(6, dry_run->height() / 2));
  EXPECT_FALSE(dry_run->isChecked());
  click(*window, "Button4");
  ASSERT_TRUE(reports_.empty()) << reports_.front();
  EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1After);
  // The backup holds the text from before this run, which also shows that the dry run before it
  // had changed nothing.
  EXPECT_EQ(read_bytes(dir() / "para1.txt.bak"), kPara1Before);
  EXPECT_EQ(band(*window), "3 files, 5 rows applied; .bak copies beside them");

  // Without --dry-run the box starts clear, and ticking it keeps "go" from writing.
  write_cdypflan_files(dir());
  auto plain = window_with({"DB=" + kParamsMdb, "CL=cdypflan", "T=0"});
  auto* plain_box = control<QCheckBox>(*plain, "dry_run");
  EXPECT_FALSE(plain_box->isChecked());
  plain_box->setChecked(true);
  click(*plain, "Button4");
  EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1Before);
}

// Follows the progress signal through a whole run, with and without a pause. The count goes on
// across the files: para1.txt has 3 rows, so the next file starts at 3 of 5.
TEST_F(WindowDryRun, TheBandCountsRowsDoneOfAllRows) {
  // Without a pause a file speaks twice, at its start and its end: 3 x 2 + 1 closing text = 7.
  // With one, each row speaks as it starts, before it is counted, so "0 of 5" comes twice for the
  // first file: 5 + 3 + 3 + 1 = 12.
  const struct {
    const char* pause;
    std::vector<std::string> said;
  } cases[] = {
      // Each file's rows in one rewrite: counted per file.
      {"T=0",
       {"file 1 of 3: para1.txt; 0 of 5 rows done", "file 1 of 3: para1.txt; 3 of 5 rows done",
        "file 2 of 3: sub/para2.txt; 3 of 5 rows done", "file 2 of 3: sub/para2.txt; 4 of 5 rows done",
        "file 3 of 3: para3.txt; 4 of 5 rows done", "file 3 of 3: para3.txt; 5 of 5 rows done",
        "3 files, 5 rows applied; .bak copies beside them"}},
      // Row by row.
      {"T=1",
       {"file 1 of 3: para1.txt; 0 of 5 rows done", "file 1 of 3: para1.txt; 0 of 5 rows done",
        "file 1 of 3: para1.txt; 1 of 5 rows done", "file 1 of 3: para1.txt; 2 of 5 rows done",
        "file 1 of 3: para1.txt; 3 of 5 rows done", "file 2 of 3: sub/para2.txt; 3 of 5 rows done",
        "file 2 of 3: sub/para2.txt; 3 of 5 rows done", "file 2 of 3: sub/para2.txt; 4 of 5 rows done",
        "file 3 of 3: para3.txt; 4 of 5 rows done", "file 3 of 3: para3.txt; 4 of 5 rows done",
        "file 3 of 3: para3.txt; 5 of 5 rows done", "3 files, 5 rows applied; .bak copies beside them"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pause);
    write_cdypflan_files(dir());
    auto window = window_with({"DB=" + kParamsMdb, "CL=cdypflan", c.pause});
    std::vector<std::string> said;
    // The controller is found among the window's child objects by its type.
    auto* run = window->findChild<kelvane::RunController*>();
    ASSERT_NE(run, nullptr);
    // Connected once the window is built and before "go", so that the run's own texts are gathered
    // from the first file on.
    QObject::connect(run, &kelvane::RunController::progress,
                     [&said](const QString& text) { said.push_back(text.toStdString()); });
    click(*window, "Button4");
    ASSERT_TRUE(reports_.empty()) << reports_.front();
    EXPECT_EQ(said, c.said);
  }
}

// The text and the tooltip keep everything that was said; only the shown text is cut to the band's
// width, and a text that fits is shown unchanged.
TEST(StatusBand, ALongTextIsShortenedInTheMiddleAndWholeInItsTooltip) {
  StatusBand band;
  band.resize(289, 22);
  const QString path = "error: /home/modeller/calibration/winter wheat/site north field 17/runs/run 0042/"
                       "cultivar parameters.par: line 9: the file has 4 lines";
  const struct {
    const char* name;
    QString text;
    bool shortened;
  } cases[] = {
      {"short", "3 files, 5 rows applied", false},
      {"long", path, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    band.say(c.text);
    EXPECT_EQ(band.text(), c.text);
    EXPECT_EQ(band.toolTip(), c.text);
    const QString shown = band.shown_text();
    // Measured with the band's own font, so the check holds whatever font the machine has.
    EXPECT_LE(band.fontMetrics().horizontalAdvance(shown), band.contentsRect().width());
    if (!c.shortened) {
      EXPECT_EQ(shown, c.text);
      continue;
    }
    // The character looked for is the ellipsis. Without one the index is -1 and the ASSERT stops
    // the test before the text is split at it.
    const qsizetype cut = shown.indexOf(QChar(0x2026));
    ASSERT_GT(cut, 5) << shown.toStdString();
    // Its start and its end stay: what went wrong and where.
    EXPECT_TRUE(c.text.startsWith(shown.left(cut))) << shown.toStdString();
    EXPECT_TRUE(c.text.endsWith(shown.mid(cut + 1))) << shown.toStdString();
    // What follows the ellipsis: a shown text of 40 characters cut at index 19 leaves 40 - 19 - 1
    // = 20. More than five must remain on either side.
    EXPECT_GT(shown.size() - cut - 1, 5) << shown.toStdString();
  }
  // Wider, more of it shows.
  const qsizetype narrow = band.shown_text().size();
  band.resize(600, 22);
  EXPECT_GT(band.shown_text().size(), narrow);
}

TEST(WindowLayout, TheRunListAndTheDryRunBoxStandBesideTheGridsTitles) {
  // A window with no command line: no table of many runs is open, so the run list is hidden, yet
  // its place in the layout is checked all the same.
  Tfrm_kv1 window;
  window.show();
  // Both controls are looked up before the loop, since inside it the name `control` means the
  // loop's own widget and hides the lookup function.
  auto* list = control<QComboBox>(window, "run_list");
  auto* dry_run = control<QCheckBox>(window, "dry_run");
  for (const auto& [control, title, grid] :
       {std::tuple<QWidget*, QWidget*, QWidget*>{list, window.Label3, window.DBGrid1},
        std::tuple<QWidget*, QWidget*, QWidget*>{dry_run, window.Label4, window.DBGrid2}}) {
    SCOPED_TRACE(control->objectName().toStdString());
    // QRect's right() is the last pixel inside, so a control that starts beyond it does not
    // overlap the title.
    EXPECT_GT(control->x(), title->geometry().right());
    EXPECT_LT(control->geometry().bottom(), grid->y());
    EXPECT_EQ(control->geometry().right(), grid->geometry().right());
    // A control squeezed below its minimum hint would cut off its own text.
    EXPECT_GE(control->width(), control->minimumSizeHint().width());
  }
  // The list also has to clear the table box above it.
  EXPECT_GT(list->y(), window.Edit6->geometry().bottom());
  EXPECT_TRUE(list->isHidden());
  EXPECT_FALSE(dry_run->isHidden());
  EXPECT_FALSE(dry_run->isChecked());
}

}  // namespace
