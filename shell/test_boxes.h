// Answers the modal boxes and dialogs that a window opens, as a user would:
// the box runs its own event loop, so a timer looks for it from inside. A box
// the test cannot answer is closed and fails the test, so that its event
// loop ends and the test with it.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace kelvane::testing {

// Ends every modal widget still open, most recent first: a dialog as its
// Cancel would, anything else as its close button would.
inline void close_open_boxes() {
  for (int left = 16; left > 0; --left) {
    QWidget* open = QApplication::activeModalWidget();
    if (!open) return;
    if (auto* dialog = qobject_cast<QDialog*>(open)) {
      // QDialog's own, as a message box without an escape button refuses close().
      dialog->QDialog::reject();
    } else {
      open->close();
    }
  }
}

// What a timer looking for a box knows between its ticks.
struct BoxWatch {
  const ::testing::TestInfo* asked_in = ::testing::UnitTest::GetInstance()->current_test_info();
  QElapsedTimer waited;
  bool answered = false;
  QPointer<QWidget> box;
  std::string what;
  int limit_ms = 0;

  // Whether to look again at the next tick: false once the answered box has
  // closed, the test that asked has ended, or the limit has passed (which
  // fails the test and closes what is open).
  bool look_again(const std::function<void(QWidget*)>& answer_open_box, QWidget* open_box) {
    // A test that ended has no box left to answer; failing here would blame the next one.
    if (::testing::UnitTest::GetInstance()->current_test_info() != asked_in) return false;
    if (answered && (!box || !box->isVisible())) return false;
    if (!answered && open_box) {
      answered = true;
      box = open_box;
      waited.restart();
      answer_open_box(open_box);
      return true;
    }
    if (waited.elapsed() < limit_ms) return true;
    ADD_FAILURE() << (answered ? "the " + what + " was still open " : "no " + what + " opened ") << "after "
                  << limit_ms << " ms; closing what is open";
    close_open_boxes();
    return false;
  }
};

// Calls `answer` with the next modal widget of type Box once it is open. A
// box that does not open within `limit_ms`, or that is still open that long
// after its answer, fails the test and is closed (with whatever modal widget
// blocks in its place) rather than left to hang the test.
template <typename Box>
void when_open(std::function<void(Box*)> answer, int limit_ms = 20000) {
  auto* poll = new QTimer(qApp);
  auto watch = std::make_shared<BoxWatch>();
  watch->what = Box::staticMetaObject.className();
  watch->limit_ms = limit_ms;
  watch->waited.start();
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, watch, answer] {
    auto* open_box = qobject_cast<Box*>(QApplication::activeModalWidget());
    if (watch->look_again([&answer](QWidget* box) { answer(static_cast<Box*>(box)); }, open_box)) return;
    poll->stop();
    poll->deleteLater();
  });
  poll->start();
}

// Types `path` into the file dialog's name box and accepts it, as a user
// would. QFileDialog::selectFile() leaves the name box alone while it has
// the focus (the user may be typing there), and whether the dialog has been
// activated by the time the box is answered is a race: the offscreen
// platform activates a window as soon as it shows, and an accept() with an
// empty name box leaves the dialog open.
inline void choose_file(QFileDialog& dialog, const QString& path) {
  auto* name_box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name_box, nullptr) << "the file dialog has no name box";
  name_box->setText(path);
  static_cast<QDialog&>(dialog).accept();
}

}  // namespace kelvane::testing
