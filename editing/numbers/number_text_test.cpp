// Writing computed values in a file's notation, as a table of cases: each
// row is the number the file held, the value to write, and what must
// stand there after; then the printf conversions of the `format` column
// and the values a table or a values file may give.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "number_text.h"
#include "printf_conversion.h"

namespace kelvane {
namespace {

// The values are mostly written as the sums a table would do, so that they carry the binary error
// of a real computation: 0.1 + 0.2 is 0.30000000000000004 and must still come out as "0.3".
struct LikeCase {
  const char* pristine;
  double value;
  const char* written;  // nullptr: the value has decimals the notation cannot show
  // The default of `write_like` too, so a row without it runs uncapped.
  int max_decimals = INT_MAX;
};

// Each row goes through reading and writing, so a failure may lie in either. Traced for ".5D0" and
// 1.5: the mantissa has no whole digits, so the form is 0.ddd; the digits "15" need two decimals,
// the point 1 is the power, and "0.15D1" results. For "1.0E-99" the power -101 outgrows the two
// digits of the old exponent, which are a minimum and no limit.
TEST(WriteLike, WritesTheValueInTheNotationOfTheNumberItReplaces) {
  const std::vector<LikeCase> cases = {
      // fixed: fewest digits, never fewer decimals than the file had
      {"12.5", 12.5 * 1.1, "13.75"},
      {"0.350", 0.35 * 2, "0.700"},
      {"4.50", 4.5 + 6.5, "11.00"},
      {"0.1", 0.1 + 0.2, "0.3"},
      {"1.005", 1.005 * 3, "3.015"},
      {"5.", 5.0 * 3, "15."},
      {".5", 0.5 * 3, "1.5"},
      {"-2.5", -2.5 * 2, "-5.0"},
      {"-2.5", -2.5 * -2, "5.0"},
      {"3.0", 2.0 / 3.0, "0.666666666666667"},
      {"1.0", 1e20, "100000000000000000000.0"},
      {"1.0", 1.23e-7, "0.000000123"},
      // whole numbers stay whole, or fail
      {"75", 75 + 5, "80"},
      {"75", 75 * 2, "150"},
      {"75", 75 * 1.1, nullptr},
      {"-3", -3 * 4, "-12"},
      {"0", 0 + 0.5, nullptr},
      // a leading + stays while the value is not negative
      {"+0.5", 0.5 - 1, "-0.5"},
      {"+0.5", 0.5 + 0.25, "+0.75"},
      {"+7", 7 - 7, "+0"},
      // exponents: letter, case, sign form and digit count kept
      {"1.5E-03", 1.5e-3 * 2, "3.0E-03"},
      {"6.0E-03", 6.0e-3 * 2, "1.2E-02"},
      {"1.0D+00", 1.0 * 0.5, "5.0D-01"},
      {"1.5d-3", 1.5e-3 * 2, "3.0d-3"},
      {"1.0E-99", 1e-99 * 0.01, "1.0E-101"},
      {"2.5e3", 2.5e3 * 4, "1.0e4"},
      {"2.5e3", 2.5e3 * 1e-4, "2.5e-1"},
      {"2.5E+3", 2.5e3 * 1e-4, "2.5E-1"},
      {"1.5E-03", 1.5e-3 * 1.1, "1.65E-03"},
      {"-1.5E-03", -1.5e-3 * 2, "-3.0E-03"},
      {"+1.5E+00", 1.5 * -1, "-1.5E+00"},
      {"1.5E-03", 0.0, "0.0E+00"},
      // a mantissa gets a point where it needs one; 0.ddd stays so
      {"1E5", 1e5 * 2, "2E5"},
      {"1E5", 1e5 * 2.5, "2.5E5"},
      {"0.15E+02", 15.0 * 2, "0.30E+02"},
      {"0.15E+02", 15.0 * 10, "0.15E+03"},
      {".5D0", 0.5 * 3, "0.15D1"},
      {"0.0E+00", 0 + 1.5, "0.15E+01"},
      // --keep-columns: decimals dropped, rounding half away from zero, the point kept
      {"125.0", 125.0 * 10, "1250.", 0},
      {"12.25", 12.25 * 1.1, "13.48", 2},
      {"0.125", 0.125, "0.13", 2},
      {"-0.125", -0.125, "-0.13", 2},
      {"1.25E-03", 1.25e-3 * 1.1, "1.38E-03", 2},
      {"9.96E-03", 9.96e-3, "1.0E-02", 1},
      {"9.96E-03", 9.96e-3, "1.E-02", 0},
  };
  for (const LikeCase& each : cases) {
    // std::to_string shows six decimals, so tiny values all read 0.000000 here; the old number
    // tells the rows apart.
    SCOPED_TRACE(std::string(each.pristine) + " -> " + std::to_string(each.value));
    const std::optional<WrittenNumber> pristine = read_written_number(each.pristine);
    // Stops the whole test, as the next line would otherwise read an empty optional.
    ASSERT_TRUE(pristine.has_value());
    const WrittenValue written = write_like(each.value, pristine->notation, each.max_decimals);
    if (each.written == nullptr) {
      // Only the problem is compared: the text beside it carries no promise.
      EXPECT_EQ(written.problem, WriteProblem::kNotWhole);
    } else {
      EXPECT_EQ(written.problem, WriteProblem::kNone);
      EXPECT_EQ(written.text, each.written);
    }
  }
}

// Infinity and NaN are turned away before the notation is looked at, so one plain notation is
// enough for both.
TEST(WriteLike, RefusesWhatIsNotFinite) {
  const Notation fixed = read_written_number("1.0")->notation;
  EXPECT_EQ(write_like(std::numeric_limits<double>::infinity(), fixed).problem, WriteProblem::kNotFinite);
  EXPECT_EQ(write_like(std::nan(""), fixed).problem, WriteProblem::kNotFinite);
}

// The texts fail at different steps: "1e" and "1E+" lack exponent digits, "E5" a mantissa, "+-1"
// has a second sign where a digit should be, and "1,5" leaves its comma over.
TEST(ReadWrittenNumber, TakesOneDecimalNumberOnly) {
  for (const char* text : {"-", ".", "1-2", "1.2.3", "--1", "1e", "1E+", "E5", "1.5E-03x", "", "+-1", "1,5"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(read_written_number(text).has_value());
  }
  EXPECT_DOUBLE_EQ(read_written_number("1.0D+00")->value, 1.0);
  // No digit before the point is fine as long as one follows it.
  EXPECT_DOUBLE_EQ(read_written_number("-.5")->value, -0.5);
  EXPECT_DOUBLE_EQ(read_written_number("+2.5d-1")->value, 0.25);
}

TEST(FewestDigits, ShowsTheValueRoundedTo15Digits) {
  EXPECT_EQ(fewest_digits(12.5 * 1.1), "13.75");
  EXPECT_EQ(fewest_digits(-0.1 - 0.2), "-0.3");
  EXPECT_EQ(fewest_digits(1990.0), "1990");
  // Stays in fixed notation however small the value is; no exponent appears.
  EXPECT_EQ(fewest_digits(1e-5), "0.00001");
  EXPECT_EQ(decimals_shown(82.5), 1);
  EXPECT_EQ(decimals_shown(82.0), 0);
}

// Either a value or a problem is expected. The empty default says that a successful read must
// leave no message.
struct ValueCase {
  const char* text;
  std::optional<double> value;
  const char* problem = "";
};

// Blanks are allowed around a number but not within, so " 2 " is read and "1.5 E3" is not. "1e999"
// has the shape of a number and fails only when it is converted, which is why its message differs
// from that of "0x10".
TEST(ReadValue, ReadsNumbersInTheCLocaleWithAnyExponentLetter) {
  const std::vector<ValueCase> cases = {
      {"0.9", 0.9},
      {" 2 ", 2.0},
      {"1.5D-03", 1.5e-3},
      {"1.5d-3", 1.5e-3},
      {"-4e2", -400.0},
      {"+.5", 0.5},
      {"5.", 5.0},
      {"nan", std::nullopt, "is not finite"},
      {"-inf", std::nullopt, "is not finite"},
      {"Infinity", std::nullopt, "is not finite"},
      {"1e999", std::nullopt, "is out of range"},
      {"1,5", std::nullopt, "is not a number"},
      {"0x10", std::nullopt, "is not a number"},
      {"", std::nullopt, "is not a number"},
      {"1.5 E3", std::nullopt, "is not a number"},
  };
  for (const ValueCase& each : cases) {
    SCOPED_TRACE(each.text);
    const ValueReading reading = read_value(each.text);
    // Compares exactly, without a tolerance: the text must give the same double as the literal.
    // Two empty optionals count as equal.
    EXPECT_EQ(reading.value, each.value);
    EXPECT_EQ(reading.problem, each.problem);
  }
}

struct FormatCase {
  const char* format;
  double value;
  const char* written;
};

// Several rows part from C on purpose. The double nearest 1.005 lies just below it, so C prints
// 1.00; here 1.01 is expected. C rounds 2.5 to the even 2, here it is 3, and -0.001 loses its '-'
// once it rounds to zero. Others pin a carry: 0.0009996 is 9.996E-04, and at two decimals that
// becomes 1.00E-03.
TEST(PrintfConversion, WritesAsCDoesButRoundsHalfAwayFromZero) {
  const std::vector<FormatCase> cases = {
      {"%.2f", 1.005, "1.01"},
      {"%.0f", 2.5, "3"},
      {"%.0f", -2.5, "-3"},
      {"%.1f", 82.5, "82.5"},
      {"%f", 1.0 / 3.0, "0.333333"},
      {"%8.3f", 3.14159, "   3.142"},
      {"%08.2f", -2.5, "-0002.50"},
      {"%+.1f", 2, "+2.0"},
      {"% .2f", 1, " 1.00"},
      {"%#.0f", 2, "2."},
      {"%.3lf", 0.5, "0.500"},
      {"%.2f", -0.001, "0.00"},
      {"%e", 0, "0.000000e+00"},
      {"%.2e", 1234.5, "1.23e+03"},
      {"%.2E", 0.0009996, "1.00E-03"},
      {"%.0e", 15, "2e+01"},
      {"%12.3E", -1.5e-120, " -1.500E-120"},
      {"%g", 0.0001, "0.0001"},
      {"%g", 0.00001, "1e-05"},
      {"%G", 0.00001, "1E-05"},
      {"%g", 100000, "100000"},
      {"%g", 1000000, "1e+06"},
      {"%.3g", 1234567, "1.23e+06"},
      {"%.3g", 2.5, "2.5"},
      {"%#.3g", 2.5, "2.50"},
      {"%.0g", 25, "3e+01"},
      {"%g", 12.5 * 1.1, "13.75"},
  };
  for (const FormatCase& each : cases) {
    SCOPED_TRACE(each.format);
    std::string problem;
    const std::optional<PrintfConversion> conversion = read_printf_conversion(each.format, problem);
    // Prints the reader's own message on failure, and keeps the next line from using an empty
    // conversion.
    ASSERT_TRUE(conversion.has_value()) << problem;
    EXPECT_EQ(apply_printf_conversion(*conversion, each.value), each.written);
  }
}

// One conversion must make up the whole text, so words, "%%" or a second conversion beside it are
// refused, as are '*' and positions, which would need further arguments. "%lf" passes in the table
// above, while "%Lf" and "%llf" do not.
TEST(PrintfConversion, RefusesAnythingButOneConversionForADouble) {
  for (const char* format : {"", "%", "%d", "%s", "%n", "%x", "%.2F", "%Lf", "%.2f%%", "x%.2f", "%.2f mm",
                             "%*.2f", "%.*f", "%1$f", "%65f", "%.65f", "%.2f%.2f", "%-8.1f|", "%hf", "%llf"}) {
    SCOPED_TRACE(format);
    // Declared inside the loop, so that a message left by one format cannot pass for the next
    // one's.
    std::string problem;
    EXPECT_FALSE(read_printf_conversion(format, problem).has_value());
    EXPECT_FALSE(problem.empty());
  }
  std::string problem;
  // Marks the edge with "%65f" and "%.65f" above: 64 is the largest width and the largest
  // precision. Blanks around the conversion are allowed.
  EXPECT_TRUE(read_printf_conversion(" %64.64f ", problem).has_value());
}

}  // namespace
}  // namespace kelvane
