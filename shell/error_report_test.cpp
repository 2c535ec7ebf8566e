// The error box: captioned as the window is, over it, its text as written.
#include "error_report.h"

#include <QMessageBox>
#include <gtest/gtest.h>

#include <memory>

#include "kv_Unit1.h"
#include "test_boxes.h"

namespace {

using kelvane::testing::when_open;

struct SeenBox {
  QString title;
  QString text;
  Qt::TextFormat format = Qt::AutoText;
  QWidget* parent = nullptr;
};

// Shows the error box for `text` and closes it as a user would.
SeenBox error_box_for(const std::string& text) {
  SeenBox seen;
  when_open<QMessageBox>([&seen](QMessageBox* box) {
    seen = {box->windowTitle(), box->text(), box->textFormat(), box->parentWidget()};
    box->accept();
  });
  kelvane::show_error_box(text);
  return seen;
}

TEST(ErrorBox, IsCaptionedAsTheWindowWhateverTheProgramIsCalled) {
  // The test program's own name would give another caption.
  ASSERT_FALSE(QCoreApplication::applicationName().startsWith("Kelvane"));
  const SeenBox without_window = error_box_for("no database given");
  EXPECT_EQ(without_window.title, "Kelvane");

  auto window = std::make_unique<Tfrm_kv1>();
  frm_kv1 = window.get();
  const SeenBox over_window = error_box_for("para1.txt: line 9 has no item 1 <not markup>");
  EXPECT_EQ(over_window.title, window->windowTitle());
  EXPECT_EQ(over_window.parent, window.get());
  EXPECT_EQ(over_window.text, "para1.txt: line 9 has no item 1 <not markup>");
  EXPECT_EQ(over_window.format, Qt::PlainText);
  window.reset();
  EXPECT_EQ(frm_kv1, nullptr);
}

}  // namespace
