// The application's title, which the window's dialogs are captioned with.
#include "error_report.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

TEST(ApplicationTitle, IsTheFileNameUpToItsFirstDotWithTheRestInLowerCase) {
  EXPECT_EQ(application_title("/usr/bin/kelvane"), "kelvane");
  EXPECT_EQ(application_title("/opt/KELVANE.x86_64.bin"), "Kelvane");
  EXPECT_EQ(application_title("kElVaNe"), "kelvane");
  EXPECT_EQ(application_title("/dir.with.dots/Tool"), "Tool");
}

}  // namespace
}  // namespace kelvane
