// Out of memory in a handler of the window: the real error box says so in
// words, and the window goes on working, its next connect and run filling
// the grids, as if the failed connect had never been asked for.
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "failing_allocation.h"
#include "file_bytes.h"
#include "params_tables.h"
#include "test_boxes.h"
#include "window_test_kit.h"

#include "error_report.h"
#include "kv_Unit1.h"

namespace {

using namespace kelvane::testing;

// Errors in the real box, as the window program shows them.
class WindowOutOfMemory : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    kelvane::set_error_report_sink(kelvane::show_error_box);
  }
};

TEST_F(WindowOutOfMemory, TheBoxSaysSoAndTheNextConnectFillsTheGrids) {
  write_cdypflan_files(dir());
  // A table whose one value of 2 MiB is more than the memory the reader is given.
  write_bytes(dir() / "big.csv", "fname,line,item,cntnt\r\npara3.txt,1,1," + std::string(2u << 20, '7') + "\r\n");
  Tfrm_kv1 window;
  window.show();
  std::vector<QString> seen;
  when_open<QMessageBox>([&seen](QMessageBox* box) {
    seen.push_back(box->text());
    box->button(QMessageBox::Ok)->click();
  });
  {
    const FailingLargeAllocation no_memory(1u << 20);
    window.Edit5->setText(QStringLiteral("big.csv"));
    // A click as the user's, through Qt's event handling: what escaped the
    // handler there would end the program.
    click(window, "Button3");
    ASSERT_TRUE(no_memory.refused()) << "the connect read the table without the large allocation";
  }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].startsWith("out of memory:")) << seen[0].toStdString();
  EXPECT_EQ(read_bytes(dir() / "para3.txt"), "v=1");
  // Any later error is recorded, not left in a box no one answers.
  kelvane::set_error_report_sink([this](const std::string& text) { reports_.push_back(text); });

  // Chosen as the user chooses another database: by the dialog or a drop.
  window.choose_database(QString::fromStdString(kParamsMdb));
  window.Edit6->setText(QStringLiteral("cdypflan"));
  click(window, "Button3");
  ASSERT_TRUE(window.access_con->Connected());
  click(window, "Button4");
  EXPECT_TRUE(reports_.empty()) << reports_.front();
  EXPECT_EQ(read_bytes(dir() / "para3.txt"), "v=42");
  std::vector<std::string> names = column_texts(window.DBGrid1, 0);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"para1.txt", "para3.txt", "sub/para2.txt"}));
  EXPECT_GT(window.DBGrid2->model()->rowCount(), 0);
  EXPECT_EQ(window.exit_status(), kelvane::kExitSuccess);
}

}  // namespace
