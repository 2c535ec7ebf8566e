// The `format` column: one printf conversion for a double, checked when it
// is read and carried out here on the decimal digits of the value, so that a
// table's text is never handed to printf and the result is the same in every
// locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvane {

struct PrintfConversion {
  bool left = false;   // '-'
  bool plus = false;   // '+'
  bool space = false;  // ' '
  bool alternate = false;  // '#'
  bool zeros = false;  // '0'
  int width = 0;
  std::optional<int> precision;
  char conversion = 'f';  // f e E g G
};

// Width and precision are capped: a number wider than this is no field.
inline constexpr int kLargestFormatField = 64;

// Reads `%[flags][width][.precision]` then f, e, E, g or G (with an optional
// `l` before it, as in %lf), and nothing else but blanks around it. Nothing,
// with `problem` saying why, for anything else.
std::optional<PrintfConversion> read_printf_conversion(std::string_view text, std::string& problem);

// `value` (finite) rounded to 15 significant digits, then written as the
// conversion says, rounding half away from zero.
std::string apply_printf_conversion(const PrintfConversion& conversion, double value);

}  // namespace kelvane
