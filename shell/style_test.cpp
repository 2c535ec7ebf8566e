// Finding and applying a style by name.
#include "style.h"

#include <QApplication>
#include <gtest/gtest.h>

#include "error_report.h"

namespace {

// Looks up styles on the real application object, with error reports collected in reports_ instead
// of shown. The style sheet and the report sink outlast a test, so TearDown resets both; the
// sink's lambda holds this and must not survive the fixture.
class StyleLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    kelvane::set_error_report_sink([this](const std::string& text) { reports_.push_back(text); });
  }
  void TearDown() override {
    kelvane::set_error_report_sink({});
    qApp->setStyleSheet({});
  }
  std::vector<std::string> reports_;
};

TEST_F(StyleLookup, FindsTheEmbeddedStyleWhateverTheCase) {
  for (const char* name : {"Slate Classico", "SLATE CLASSICO", "slate classico"}) {
    // Cleared each time, so that the sheet set for the previous spelling can't satisfy the check.
    qApp->setStyleSheet({});
    EXPECT_TRUE(kelvane::try_set_style(*qApp, name)) << name;
    EXPECT_TRUE(qApp->styleSheet().startsWith("/* style: Slate Classico */")) << name;
  }
  EXPECT_TRUE(reports_.empty());
}

TEST_F(StyleLookup, LoadedStylesComeBeforeEmbeddedOnes) {
  kelvane::load_style("Slate Classico", "QWidget { color: red; }");
  EXPECT_TRUE(kelvane::try_set_style(*qApp, "slate CLASSICO"));
  EXPECT_EQ(qApp->styleSheet(), "QWidget { color: red; }");
  // Loaded styles are kept in a static map that TearDown leaves alone; this one would hide the
  // embedded sheet from later tests.
  kelvane::unload_style("Slate Classico");
}

TEST_F(StyleLookup, MissingStyleIsReportedOnceByNameAndLeavesThePlainLook) {
  EXPECT_FALSE(kelvane::try_set_style(*qApp, "Marble Moderno"));
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("style not found"), std::string::npos) << reports_[0];
  EXPECT_NE(reports_[0].find("Marble Moderno"), std::string::npos) << reports_[0];
  EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

}  // namespace
