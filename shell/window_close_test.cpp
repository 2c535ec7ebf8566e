// Closing the window while a run is in work, with the real message boxes
// answered as a user would: the run's error is always seen before the
// window goes, a second "exit" offers to stop between rows, and the exit
// status says how the last run went.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

#include "test_boxes.h"
#include "window_test_kit.h"
#include "file_bytes.h"
#include "params_tables.h"
#include "scratch_dir.h"

#include "error_report.h"
#include "kv_Unit1.h"
#include "window_session.h"

namespace {

namespace fs = std::filesystem;
using namespace kelvane::testing;

// A box as the user saw it, and whether the window was still there.
struct SeenBox {
  QString text;
  bool window_visible = false;
};

// Clicks a button of the next message box, noting what it said: a standard
// one, or one found by its object name ("stop", "go_on").
void answer_box(std::vector<SeenBox>& seen, const Tfrm_kv1* window,
                const std::function<QAbstractButton*(QMessageBox*)>& button, const std::function<void()>& then = {}) {
  when_open<QMessageBox>([&seen, window, button, then](QMessageBox* box) {
    seen.push_back({box->text(), window && window->isVisible()});
    QAbstractButton* chosen = button(box);
    ASSERT_NE(chosen, nullptr);
    chosen->click();
    if (then) then();
  });
}

void answer_box(std::vector<SeenBox>& seen, const Tfrm_kv1* window, QMessageBox::StandardButton button,
                const std::function<void()>& then = {}) {
  answer_box(seen, window, [button](QMessageBox* box) { return box->button(button); }, then);
}

void answer_box(std::vector<SeenBox>& seen, const Tfrm_kv1* window, const char* button_name,
                const std::function<void()>& then = {}) {
  answer_box(
      seen, window,
      [button_name](QMessageBox* box) {
        auto* button = box->findChild<QPushButton*>(button_name);
        // Words alone: no check or cross that says which answer is right.
        if (button) {
          EXPECT_TRUE(button->icon().isNull()) << button_name;
        }
        return button;
      },
      then);
}

// A scratch folder as the current directory, and errors in the real box.
class WindowClose : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.isValid());
    previous_dir_ = QDir::currentPath();
    QDir::setCurrent(scratch_.path());
    kelvane::set_error_report_sink(kelvane::show_error_box);
    write_cdypflan_files(dir());
  }
  void TearDown() override {
    kelvane::set_error_report_sink({});
    QDir::setCurrent(previous_dir_);
  }

  fs::path dir() const { return fs::path(scratch_.path().toStdString()); }

  // Shown, with a pause long enough for clicks to land between rewrites.
  std::unique_ptr<Tfrm_kv1> shown_window() {
    auto window =
        std::make_unique<Tfrm_kv1>(kelvane::read_command_line({"DB=" + kParamsMdb, "CL=cdypflan", "T=30"}));
    window->FormShow(window.get());
    window->show();
    return window;
  }

  // Runs `during_run` at the run's first pause, inside the first rewrite.
  static void at_first_pause(Tfrm_kv1* window, std::function<void()> during_run) {
    QTimer::singleShot(0, window, std::move(during_run));
  }

  QTemporaryDir scratch_;
  QString previous_dir_;
};

TEST_F(WindowClose, AFailureAfterExitIsShownAndConfirmedBeforeTheWindowCloses) {
  auto window = shown_window();
  std::vector<SeenBox> seen;
  at_first_pause(window.get(), [&] {
    // The last file of the table goes after the check before changing, so
    // that only its rewrite finds it missing.
    fs::remove(dir() / "para3.txt");
    click(*window, "Button1");
  });
  answer_box(seen, window.get(), QMessageBox::Ok);
  click(*window, "Button4");

  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].text.indexOf("para3.txt"), -1) << seen[0].text.toStdString();
  EXPECT_TRUE(seen[0].window_visible);
  EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1After);
  EXPECT_EQ(window->exit_status(), kelvane::kExitRunFailed);
  QApplication::processEvents();
  EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowClose, ExitDuringARunSaysTheWindowClosesAfterIt) {
  for (const bool close_box : {false, true}) {
    SCOPED_TRACE(close_box ? "close box" : "exit");
    write_cdypflan_files(dir());
    auto window = shown_window();
    QString band;
    at_first_pause(window.get(), [&] {
      if (close_box) window->close();
      else click(*window, "Button1");
      band = window->progress_label()->text();
    });
    click(*window, "Button4");
    EXPECT_TRUE(band.startsWith("closing after this run")) << band.toStdString();
    EXPECT_EQ(read_bytes(dir() / "para3.txt"), "v=42");
    EXPECT_EQ(window->exit_status(), kelvane::kExitSuccess);
    QApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
  }
}

TEST_F(WindowClose, ASecondExitOffersToStopAfterTheRowInWork) {
  auto window = shown_window();
  std::vector<SeenBox> seen;
  at_first_pause(window.get(), [&] {
    click(*window, "Button1");
    // The report of the stopped run follows the question.
    answer_box(seen, window.get(), "stop",
               [&] { answer_box(seen, window.get(), QMessageBox::Ok); });
    window->close();
  });
  click(*window, "Button4");

  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[0].text.indexOf("Stop after the row in work"), -1) << seen[0].text.toStdString();
  // The row in work when the question came was para1.txt's first; it was
  // finished, and nothing after it was begun.
  EXPECT_EQ(read_bytes(dir() / "para1.txt"), "a 1 -3 3\r\nb 4 5 6\r\n");
  EXPECT_EQ(read_bytes(dir() / "para1.txt.bak"), kPara1Before);
  EXPECT_EQ(read_bytes(dir() / "sub/para2.txt"), "x\ny\nz 9\n");
  EXPECT_FALSE(fs::exists(dir() / "sub/para2.txt.bak"));
  EXPECT_EQ(read_bytes(dir() / "para3.txt"), "v=1");
  EXPECT_NE(seen[1].text.indexOf("para1.txt (1 of 3 rows"), -1) << seen[1].text.toStdString();
  EXPECT_NE(seen[1].text.indexOf("Not begun: 2 files"), -1) << seen[1].text.toStdString();
  EXPECT_TRUE(window->progress_label()->text().endsWith("run stopped: 1 of 5 rows done"))
      << window->progress_label()->text().toStdString();
  EXPECT_TRUE(seen[1].window_visible);
  EXPECT_EQ(window->exit_status(), kelvane::kExitRunFailed);
  QApplication::processEvents();
  EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowClose, GoingOnAfterTheQuestionFinishesTheRunThenCloses) {
  auto window = shown_window();
  std::vector<SeenBox> seen;
  at_first_pause(window.get(), [&] {
    click(*window, "Button1");
    answer_box(seen, window.get(), "go_on");
    click(*window, "Button1");
  });
  click(*window, "Button4");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1After);
  EXPECT_EQ(read_bytes(dir() / "para3.txt"), "v=42");
  EXPECT_EQ(window->exit_status(), kelvane::kExitSuccess);
  QApplication::processEvents();
  EXPECT_FALSE(window->isVisible());
}

// The whole window session as the program runs it, with the event loop.
TEST_F(WindowClose, TheSessionsExitStatusSaysHowTheLastRunWent) {
  const std::string run = "DB=" + kParamsMdb;
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    bool error_box;
    bool window_shown;
    int status;
  } cases[] = {
      {"failed connect, then closed", {"DB=" + (dir() / "missing.mdb").string(), "GO", "!"}, true, true, 1},
      {"failed run, then closed", {run, "CL=nosuch", "GO"}, true, true, 1},
      {"bad option", {"T=1.5", "GO", "!"}, true, true, 2},
      {"run went through, window closed by it", {run, "CL=cdypflan", "T=0", "GO", "!"}, false, false, 0},
      {"no run", {run}, false, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SeenBox> seen;
    if (c.error_box) answer_box(seen, nullptr, QMessageBox::Ok);
    QObject guard;
    if (c.window_shown) {
      // The user closes the window once it is there.
      auto* poll = new QTimer(&guard);
      QObject::connect(poll, &QTimer::timeout, &guard, [poll] {
        if (frm_kv1 && frm_kv1->isVisible() && !QApplication::activeModalWidget()) {
          poll->stop();
          frm_kv1->close();
        }
      });
      poll->start(10);
    }
    EXPECT_EQ(kelvane::run_window_session(kelvane::read_command_line(c.arguments)), c.status);
    EXPECT_EQ(seen.size(), c.error_box ? 1u : 0u);
  }
}

}  // namespace
