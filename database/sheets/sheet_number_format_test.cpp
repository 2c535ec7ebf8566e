// Numbers as a sheet shows them: format codes told apart, and the text of a
// number in each plain format, rounded as the sheet rounds it.
#include "sheet_number_format.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

using Kind = NumberFormat::Kind;

TEST(SheetNumberFormat, FormatCodesAreToldApart) {
  const struct {
    const char* code;
    Kind kind;
    int decimals;
  } cases[] = {
      {"General", Kind::kGeneral, 0},  {"general", Kind::kGeneral, 0},   {"@", Kind::kGeneral, 0},
      {"0", Kind::kFixed, 0},          {"0.00", Kind::kFixed, 2},        {"0.000", Kind::kFixed, 3},
      {"#,##0", Kind::kFixed, 0},      {"#,##0.00", Kind::kFixed, 2},    {"0.00;-0.00", Kind::kFixed, 2},
      {"0.00E+00", Kind::kScientific, 2}, {"0E+0", Kind::kScientific, 0}, {"0.0e-00", Kind::kScientific, 1},
      // Leading zeros, variable decimals, engineering notation, scaling.
      {"00.00", Kind::kOther, 0},      {"0.##", Kind::kOther, 0},        {"##0.0E+0", Kind::kOther, 0},
      {"#,##0,", Kind::kOther, 0},     {"0.", Kind::kOther, 0},
      // Dates, times, percent, currency, fractions, text around the number.
      {"yyyy-mm-dd", Kind::kOther, 0}, {"h:mm", Kind::kOther, 0},        {"0.0%", Kind::kOther, 0},
      {"#,##0.00 [$€-407]", Kind::kOther, 0}, {"# ?/?", Kind::kOther, 0}, {"0.00 \"kg\"", Kind::kOther, 0},
      {"\"x\"@", Kind::kOther, 0},
      // A negative section that drops the sign or paints it red.
      {"#,##0.00;[Red]#,##0.00", Kind::kOther, 0}, {"0.00;(0.00)", Kind::kOther, 0},
      {"0;-0;0;@", Kind::kOther, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const NumberFormat format = excel_number_format(c.code);
    EXPECT_EQ(format.kind, c.kind);
    if (c.kind != Kind::kOther) {
      EXPECT_EQ(format.decimals, c.decimals);
    }
    EXPECT_EQ(format.code, c.code);
  }
}

TEST(SheetNumberFormat, BuiltInFormatsAreTheirCodes) {
  EXPECT_EQ(excel_builtin_format(0).kind, Kind::kGeneral);
  EXPECT_EQ(excel_builtin_format(2).decimals, 2);
  EXPECT_EQ(excel_builtin_format(4).kind, Kind::kFixed);
  EXPECT_EQ(excel_builtin_format(11).kind, Kind::kScientific);
  for (const int other : {9, 10, 12, 14, 22, 37, 45, 48, 164}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(excel_builtin_format(other).kind, Kind::kOther);
  }
  EXPECT_EQ(excel_builtin_format(14).code, "built-in date or time format 14");
}

TEST(SheetNumberFormat, NumbersReadAsShown) {
  const struct {
    double value;
    const char* code;
    const char* shown;
  } cases[] = {
      // General: the fewest digits that read back, 15 at most.
      {1.4, "General", "1.4"},
      {0.1 + 0.2, "General", "0.3"},
      {7, "General", "7"},
      {-2.5, "General", "-2.5"},
      {0, "General", "0"},
      {-0.0, "General", "0"},
      {1e-7, "General", "0.0000001"},
      {1.5e-8, "General", "1.5E-08"},
      {123456789012345.0, "General", "123456789012345"},
      {1e15, "General", "1E+15"},
      {2.5e20, "General", "2.5E+20"},
      {1.0 / 3, "General", "0.333333333333333"},
      // Fixed decimals: half away from zero on the 15-digit value.
      {7, "0.00", "7.00"},
      {2.675, "0.00", "2.68"},
      {1.005, "0.00", "1.01"},
      {-2.5, "0", "-3"},
      {0.5, "0", "1"},
      {0.4, "0", "0"},
      {-0.001, "0.00", "0.00"},
      {9.999, "0.00", "10.00"},
      {1234567.891, "#,##0.00", "1234567.89"},
      {0.05, "0.0", "0.1"},
      {123.456, "0.000", "123.456"},
      // Scientific.
      {0.00015, "0.00E+00", "1.50E-04"},
      {12345, "0.00E+00", "1.23E+04"},
      {9.996, "0.00E+00", "1.00E+01"},
      {-12345, "0.0E+0", "-1.2E+4"},
      {12345, "0.0E-00", "1.2E04"},
      {0, "0.00E+00", "0.00E+00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.shown);
    EXPECT_EQ(number_text(c.value, excel_number_format(c.code)), c.shown);
  }
}

}  // namespace
}  // namespace kelvane
