// A run started from the command line, with the event loop as the program
// runs it: the window is on screen from the start, shows the files and rows
// in work, and "exit" acts as during a run started with "go".
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <utility>
#include <gtest/gtest.h>

#include "file_bytes.h"
#include "params_tables.h"
#include "test_boxes.h"
#include "window_test_kit.h"

#include "exit_status.h"
#include "kv_Unit1.h"
#include "window_session.h"

namespace {

namespace fs = std::filesystem;
using namespace kelvane::testing;

// What the window showed while the run was in progress.
struct SeenDuringRun {
  bool visible = false;
  bool painted_a_row = false;  // the name grid painted with rows in it
  bool named_file_in_work = false;  // the status line said "file 1 of 3: ..."
};

// Watches the window the session makes, from the application's side so that
// nothing before the first look is missed: what it shows during the run, and
// paints of the name grid with rows in it. `during_run` is called once,
// after the first such paint.
class RunWatcher : public QObject {
 public:
  explicit RunWatcher(std::function<void(Tfrm_kv1&)> during_run = {}) : during_run_(std::move(during_run)) {
    qApp->installEventFilter(this);
  }
  ~RunWatcher() override { qApp->removeEventFilter(this); }
  RunWatcher(const RunWatcher&) = delete;
  RunWatcher& operator=(const RunWatcher&) = delete;

  SeenDuringRun seen;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!frm_kv1 || !frm_kv1->run_in_progress()) return false;
    seen.visible = seen.visible || frm_kv1->isVisible();
    if (frm_kv1->progress_label()->text().startsWith("file ")) seen.named_file_in_work = true;
    if (event->type() == QEvent::Paint && watched == frm_kv1->DBGrid1->viewport() &&
        frm_kv1->DBGrid1->model()->rowCount() > 0) {
      seen.painted_a_row = true;
      if (during_run_) {
        // Once the paint is done, as a click would come.
        QTimer::singleShot(0, this, [act = std::exchange(during_run_, {})] {
          if (frm_kv1) act(*frm_kv1);
        });
      }
    }
    return false;
  }

 private:
  std::function<void(Tfrm_kv1&)> during_run_;
};

class WindowCommandLine : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    write_cdypflan_files(dir());
  }
  const std::string db_ = "DB=" + kParamsMdb;
};

TEST_F(WindowCommandLine, AGoRunIsOnScreenAndPaintsItsRowsBeforeItEnds) {
  // Without a pause too: the run gives the window its turn between files.
  for (const char* pause : {"T=0", "T=20"}) {
    SCOPED_TRACE(pause);
    write_cdypflan_files(dir());
    RunWatcher watcher;
    // "!": the window closes at the run's end, with nobody to close it.
    EXPECT_EQ(kelvane::run_window_session(kelvane::read_command_line({db_, "CL=cdypflan", pause, "GO", "!"})),
            kelvane::kExitSuccess);
    EXPECT_TRUE(watcher.seen.visible);
    EXPECT_TRUE(watcher.seen.painted_a_row);
    EXPECT_TRUE(watcher.seen.named_file_in_work);
    EXPECT_EQ(read_bytes(dir() / "para3.txt"), "v=42");
    EXPECT_TRUE(reports_.empty()) << reports_.front();
  }
}

TEST_F(WindowCommandLine, ExitDuringAGoRunClosesTheWindowWhenTheRunEnds) {
  QString band_after_exit;
  RunWatcher watcher([&band_after_exit](Tfrm_kv1& window) {
    click(window, "Button1");
    band_after_exit = window.progress_label()->text();
  });
  // Without "!", only the click closes the window.
  EXPECT_EQ(kelvane::run_window_session(kelvane::read_command_line({db_, "CL=cdypflan", "T=20", "GO"})),
            kelvane::kExitSuccess);
  EXPECT_TRUE(band_after_exit.startsWith("closing after this run")) << band_after_exit.toStdString();
  EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1After);
  EXPECT_EQ(read_bytes(dir() / "para3.txt"), "v=42");
}

TEST_F(WindowCommandLine, ASecondExitDuringAGoRunOffersToStop) {
  QString question;
  RunWatcher watcher([&question](Tfrm_kv1& window) {
    click(window, "Button1");
    when_open<QMessageBox>([&question](QMessageBox* box) {
      question = box->text();
      // The report of the stopped run follows the answer.
      when_open<QMessageBox>([](QMessageBox* report) { report->button(QMessageBox::Ok)->click(); });
      box->findChild<QPushButton*>("stop")->click();
    });
    click(window, "Button1");
  });
  EXPECT_EQ(kelvane::run_window_session(kelvane::read_command_line({db_, "CL=cdypflan", "T=20", "GO", "!"})),
            kelvane::kExitRunFailed);
  EXPECT_NE(question.indexOf("Stop after the row in work"), -1) << question.toStdString();
  // Stopped between two rows: the last file was never begun.
  EXPECT_EQ(read_bytes(dir() / "para3.txt"), "v=1");
}

TEST_F(WindowCommandLine, ObservationsAreNoWindowsRunAndChangeNothing) {
  write_bytes(dir() / "crop.par", "RUE 1.30\n");
  // A table that could change a file as well as name an observation.
  write_bytes(dir() / "plan.csv", "name,fname,line,item,cntnt\nrue,crop.par,1,1,9\n");
  // Refused as a bad option is: said, and the window stays for the user.
  const auto window = window_with({"DB=plan.csv", "--observe=o.csv", "T=0", "GO", "!"});
  EXPECT_EQ(window->exit_status(), kelvane::kExitBadOption);
  EXPECT_EQ(read_bytes(dir() / "crop.par"), "RUE 1.30\n");
  EXPECT_FALSE(fs::exists(dir() / "o.csv"));
  ASSERT_EQ(reports_.size(), 1U);
  EXPECT_NE(reports_.front().find("--observe reads the files without a window"), std::string::npos) << reports_.front();
  reports_.clear();
}

}  // namespace

// A table with computed rows, the values given on the window's command line:
// the window applies it as the run without one does, and a second run of the
// same table leaves the same file.
TEST_F(WindowCommandLine, AppliesComputedRowsWithTheValuesOfItsCommandLine) {
  write_bytes(dir() / "crop.par", "RUE 1.30\nK 1.0D+00\n");
  write_bytes(dir() / "plan.csv", "fname,line,item,cntnt,op,param\ncrop.par,1,1,,mul,rue\ncrop.par,2,1,,set,k\n");
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(kelvane::run_window_session(kelvane::read_command_line(
                  {"DB=plan.csv", "T=0", "--value", "rue=0.5", "--value=K=0.25", "GO", "!"})),
              kelvane::kExitSuccess);
    EXPECT_EQ(read_bytes(dir() / "crop.par"), "RUE 0.65\nK 2.5D-01\n");
    EXPECT_TRUE(reports_.empty()) << reports_.front();
  }
}
