// Items read as numbers on lines as models write them: the exponent glued
// to its number, overflow fields and NaN counted as items so that no count
// shifts onto the next column, and every text that is not one number
// refused with the reason.
#include "observed_item.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

struct Case {
  const char* what;
  const char* line;
  int item;
  const char* number;   // the text read; null where the read fails
  const char* problem;  // a part of the reason it fails
};

const Case kCases[] = {
    // A listing's head table: well 3's head after the well number and layer.
    {"head table", "     3      1    12.873     -0.127", 3, "12.873", nullptr},
    {"head table drawdown", "     3      1    12.873     -0.127", 4, "-0.127", nullptr},
    // A fixed-width reach table: layer, row, column, reach, flow, leakage.
    {"reach table", "    1    3   12    4  1.2345E+02 -3.4560E-01", 5, "1.2345E+02", nullptr},
    {"reach table, negative", "    1    3   12    4  1.2345E+02 -3.4560E-01", 7, "-3.4560E-01", nullptr},
    {"reach table, exponent", "    1    3   12    4  1.2345E+02 -3.4560E-01", 6, nullptr,
     "the exponent of \"1.2345E+02\" (item 5)"},
    // Columns that touch are not split at a guess.
    {"touching fields", "   4.5000E+01-1.2500E-02  3", 1, nullptr, "\"4.5000E+01-1.2500E-02\" is not one number"},
    // A CSV time series.
    {"time series", "17,0.004405685149,12.5", 2, "0.004405685149", nullptr},
    {"time series NaN", "18,NaN,12.5", 2, nullptr, "\"NaN\" is not a number"},
    {"time series after NaN", "18,NaN,12.5", 3, "12.5", nullptr},
    // A Fortran list with D and E exponents and an overflowed field.
    {"Fortran D", "  1.0D+00  2.5d-3  1.5E-03", 1, "1.0D+00", nullptr},
    {"Fortran d", "  1.0D+00  2.5d-3  1.5E-03", 3, "2.5d-3", nullptr},
    {"Fortran E", "  1.0D+00  2.5d-3  1.5E-03", 5, "1.5E-03", nullptr},
    {"overflow", "1.5 ***** 2.5", 2, nullptr, "\"*****\" is a Fortran overflow"},
    {"after the overflow", "1.5 ***** 2.5", 3, "2.5", nullptr},
    {"overflow at the end", "1.5,*****", 2, nullptr, "Fortran overflow"},
    {"stars within a word are no item", "x**2 = 4.0", 2, "4.0", nullptr},
    {"signed infinity", "  -Infinity  3.0", 1, nullptr, "\"-Infinity\" is not a number"},
    {"after signed infinity", "  -Infinity  3.0", 2, "3.0", nullptr},
    {"inf in any case", "+INF 2", 2, "2", nullptr},
    {"a word holding inf is text", "rainfall 2.0", 1, "2.0", nullptr},
    // A line holding a date and a number: the date is one item, not a number.
    {"date", "2024-01-15 12:00  3.25", 1, nullptr, "\"2024-01-15\" is not one number"},
    {"after the date", "2024-01-15 12:00  3.25", 4, "3.25", nullptr},
    {"plus kept", "x = +1.5e3", 1, "+1.5e3", nullptr},
    {"a dash", "value - here", 1, nullptr, "\"-\" is not one number"},
    {"a point", "end.", 1, nullptr, "\".\" is not one number"},
    {"a range", "1-2", 1, nullptr, "\"1-2\" is not one number"},
    {"no such item", "1 2", 3, nullptr, "the line has 2 items"},
    {"empty line", "", 1, nullptr, "the line has 0 items"},
};

TEST(ObservedItem, ReadsOneNumberOrSaysWhyNot) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const ObservedValue value = observed_value(c.line, c.item);
    if (c.number) {
      ASSERT_TRUE(std::holds_alternative<ObservedNumber>(value)) << std::get<ObservedProblem>(value).text;
      EXPECT_EQ(std::get<ObservedNumber>(value).text, c.number);
    } else {
      ASSERT_TRUE(std::holds_alternative<ObservedProblem>(value)) << std::get<ObservedNumber>(value).text;
      EXPECT_NE(std::get<ObservedProblem>(value).text.find(c.problem), std::string::npos)
          << std::get<ObservedProblem>(value).text;
    }
  }
}

TEST(ObservedItem, ItemRuleItemsCountedWithTheOverflowsBefore) {
  EXPECT_EQ(observed_item_of_rule_item("Flow ***** 1.5 2.5", 2), 3);
  EXPECT_EQ(observed_item_of_rule_item("Flow NaN -Inf 2.5", 2), 3);
  EXPECT_EQ(observed_item_of_rule_item("Flow 1.5 2.5", 2), 2);
  EXPECT_EQ(observed_item_of_rule_item("Flow 1.5", 4), 4);
}

TEST(ObservedItem, DExponentsWrittenAsE) {
  EXPECT_EQ(with_e_exponent("1.0D+00"), "1.0E+00");
  EXPECT_EQ(with_e_exponent("-2.5d-3"), "-2.5e-3");
  EXPECT_EQ(with_e_exponent("1.5E-03"), "1.5E-03");
}

}  // namespace
}  // namespace kelvane
