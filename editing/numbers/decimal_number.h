// Decimal numbers as digits, for writing computed values: a double is turned
// into its decimal digits once, rounded to 15 significant digits, and every
// later rounding works on those digits, half away from zero, as a person
// rounding the printed number would. No locale and no printf is involved.
#pragma once

#include <cstddef>
#include <string>

namespace kelvane {

// A finite decimal: 0.`digits` times 10 to the `point`, so "1.5" is digits
// "15" with point 1 and "0.035" is "35" with point -1. `digits` has no
// leading or trailing zeros; zero has none at all.
struct Decimal {
  bool negative = false;
  std::string digits;
  int point = 0;

  bool is_zero() const { return digits.empty(); }
  // Digits after the decimal point that the value needs.
  int decimals() const;
  bool is_whole() const { return decimals() == 0; }
  // The power of ten of the first digit: 1 for 12.5, -2 for 0.0035.
  int leading_power() const { return point - 1; }
};

// The significant digits a computed value keeps: enough for any value a
// double holds to a person's eye, few enough that 12.5 x 1.1 is 13.75.
inline constexpr int kComputedDigits = 15;

// `value` (finite) rounded to `significant` digits, half away from zero.
Decimal decimal_of(double value, int significant = kComputedDigits);

// Rounded to `decimals` digits after the point (may be negative: to tens),
// half away from zero.
Decimal rounded_to_decimals(const Decimal& value, int decimals);
// Rounded to `significant` digits (at least 1), half away from zero.
Decimal rounded_to_significant(const Decimal& value, int significant);

// The digits of the magnitude in fixed notation with exactly `decimals`
// digits after the point (at least the value's own), the point left out
// where `decimals` is 0: "82" , "82.50", "0.035".
std::string fixed_digits(const Decimal& value, int decimals);

}  // namespace kelvane
