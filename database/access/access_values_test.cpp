// Access's raw date, single and currency values as the SQL side holds them.
#include "access_values.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

TEST(AccessValuesTest, DatesDecodeFromTheRawDayCount) {
  const struct {
    double days;
    std::string text;
  } cases[] = {
      {0.0, "1899-12-30 00:00:00"},
      {1.0, "1899-12-31 00:00:00"},
      {2.5, "1900-01-01 12:00:00"},
      {-1.25, "1899-12-29 06:00:00"},  // days back, time of day forward
      {-0.5, "1899-12-30 12:00:00"},
      {-36522.0, "1800-01-01 00:00:00"},
      {45292.75, "2024-01-01 18:00:00"},
      {45292.999999999, "2024-01-02 00:00:00"},
      {-657434.0, "0100-01-01 00:00:00"},
      {2958465.0, "9999-12-31 00:00:00"},
      {1e9, "1e+09"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.days);
    EXPECT_EQ(access_date_text(c.days), c.text);
  }
}

TEST(AccessValuesTest, SinglesAndCurrencyBecomeTheirDecimalValue) {
  EXPECT_EQ(access_single_value(0.1f), 0.1);
  EXPECT_EQ(access_single_value(-2.75f), -2.75);
  EXPECT_EQ(access_money_value(12345678), 1234.5678);
  EXPECT_EQ(access_money_value(-5000), -0.5);
}

}  // namespace
}  // namespace kelvane
