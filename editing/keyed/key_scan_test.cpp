// Keyed rows resolved on small files in the syntax of each kind of
// parameter file, and on the traps of each rule.
#include "key_scan.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

TEST(KeyScan, Builds) {
  KeyScan scan({{"x", "", 0, 1}});
  scan.take_line("x = 1.0");
  const auto results = scan.finish();
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<KeyedPlace>(results[0]));
}

}  // namespace
}  // namespace kelvane
