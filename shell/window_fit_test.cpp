// The window on a small screen at a large scale: a 1366x768 screen at twice
// the scale leaves 683x384 of the window's own pixels, less than the design's
// 576 in height. The whole window, frame included, fits, with "go", "exit"
// and the status line in view. Its own program, since the scale and the
// screen are fixed before the application object exists.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "kv_Unit1.h"

namespace {

TEST(WindowFit, ASmallScreenAtTwiceTheScaleShowsTheWholeWindow) {
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_EQ(room.size(), QSize(683, 384));
  Tfrm_kv1 window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTest::qWait(200);  // the fit once the frame is known

  EXPECT_TRUE(room.contains(window.frameGeometry()))
      << window.frameGeometry().width() << "x" << window.frameGeometry().height();
  for (QWidget* control : {static_cast<QWidget*>(window.Button4), static_cast<QWidget*>(window.Button1),
                           static_cast<QWidget*>(window.progress_label()), static_cast<QWidget*>(window.Edit5),
                           static_cast<QWidget*>(window.Edit6)}) {
    SCOPED_TRACE(control->objectName().toStdString());
    EXPECT_TRUE(window.rect().contains(control->geometry()));
  }
  // "go" then "exit" at the bottom; the grids give up height but stay usable.
  EXPECT_LT(window.Button4->geometry().bottom(), window.Button1->geometry().top());
  EXPECT_LT(window.DBGrid2->geometry().bottom(), window.progress_label()->geometry().top());
  EXPECT_GE(window.DBGrid1->height(), 40);
  EXPECT_GE(window.DBGrid2->height(), 40);
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir scratch;
  const QString config = scratch.filePath(QStringLiteral("screen.json"));
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly)) return 1;
  file.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768}]})");
  file.close();
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
  qputenv("QT_SCALE_FACTOR", "2");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
