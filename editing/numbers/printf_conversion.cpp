// Carrying out %f, %e and %g as C does, on decimal digits.
#include "printf_conversion.h"

#include <algorithm>
#include <cstdlib>

#include "decimal_number.h"

namespace kelvane {
namespace {

// Parses a format such as "%-8.3f" into a PrintfConversion and later writes a double through it.
// Parsing moves one shared position through the text, each helper taking its part: flags, width,
// precision, an optional l, then the letter. Writing builds the unsigned magnitude first, since
// the sign depends on which digits survive rounding and the padding depends on the length of both.
constexpr int kDefaultPrecision = 6;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A run of digits as a field size; nothing above the cap.
std::optional<int> field_size(std::string_view text, std::size_t& pos) {
  // The cap is tested after every digit, so the value never gets past 649 (64 followed by a 9) and
  // a long run of digits cannot overflow the int.
  int size = 0;
  const std::size_t begin = pos;
  while (pos < text.size() && is_digit(text[pos])) {
    size = size * 10 + (text[pos++] - '0');
    if (size > kLargestFormatField) return std::nullopt;
  }
  // No digits is not an error: a missing width means 0, and "%.f" means precision 0.
  if (pos == begin) return 0;
  return size;
}

// Flags may come in any order and repeat. A leading 0 is taken here and never reaches the width,
// so "%08.3f" gives zeros and width 8.
void read_flags(std::string_view text, std::size_t& pos, PrintfConversion& conversion) {
  for (; pos < text.size(); ++pos) {
    switch (text[pos]) {
      case '-': conversion.left = true; break;
      case '+': conversion.plus = true; break;
      case ' ': conversion.space = true; break;
      case '#': conversion.alternate = true; break;
      case '0': conversion.zeros = true; break;
      default: return;
    }
  }
}

std::string_view without_blanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string exponent_part(int power, char letter) {
  std::string digits = std::to_string(std::abs(power));
  // C writes at least two exponent digits: 5 becomes e+05, -7 becomes e-07, and 100 stays e+100.
  if (digits.size() < 2) digits.insert(0, "0");
  return std::string(1, letter) + (power < 0 ? "-" : "+") + digits;
}

// The magnitude in %f: `decimals` after the point.
std::string fixed_body(const Decimal& value, int decimals, bool alternate) {
  std::string text = fixed_digits(rounded_to_decimals(value, decimals), decimals);
  if (decimals == 0 && alternate) text += '.';
  return text;
}

// The magnitude in %e: one digit, `decimals` after the point, the exponent.
std::string scientific_body(const Decimal& value, int decimals, bool alternate, char letter) {
  const Decimal rounded = rounded_to_significant(value, decimals + 1);
  std::string digits = rounded.digits;
  // Pads when the rounded value has fewer digits than asked for: "15" with three decimals becomes
  // "1500", written 1.500e+00.
  digits.resize(static_cast<std::size_t>(decimals) + 1, '0');
  std::string text = digits.substr(0, 1);
  if (decimals > 0 || alternate) text += "." + digits.substr(1);
  return text + exponent_part(rounded.is_zero() ? 0 : rounded.leading_power(), letter);
}

// %g drops the zeros at the end of the decimals, and the point with them,
// unless '#' keeps them.
std::string without_trailing_zeros(const std::string& text) {
  const std::size_t exponent = text.find_first_of("eE");
  std::string tail = exponent == std::string::npos ? "" : text.substr(exponent);
  std::string body = text.substr(0, exponent);
  if (body.find('.') != std::string::npos) {
    // For "1.00000" the last character that is not 0 is the point itself, which is kept here and
    // then removed by the next line. The check for a point protects whole numbers, so "100" keeps
    // its zeros.
    body.erase(body.find_last_not_of('0') + 1);
    if (body.back() == '.') body.pop_back();
  }
  return body + tail;
}

std::string general_body(const Decimal& value, int precision, bool alternate, bool upper) {
  // As in C, %g with precision 0 counts as 1.
  const int significant = std::max(precision, 1);
  // The style is chosen from the power after rounding, because rounding can carry into a new
  // digit. At precision 6, 999999.5 rounds to 1000000 with power 6, so it is written 1e+06 and not
  // as seven digits.
  const Decimal rounded = rounded_to_significant(value, significant);
  const int power = rounded.is_zero() ? 0 : rounded.leading_power();
  // Precision counts significant digits here, so the decimals depend on the power: 0.0001234 at
  // precision 6 has power -4 and gets 6 - 1 + 4 = 9 decimals, 0.000123400, before the zeros are
  // trimmed.
  std::string text = significant > power && power >= -4
                         ? fixed_body(value, significant - 1 - power, alternate)
                         : scientific_body(value, significant - 1, alternate, upper ? 'E' : 'e');
  return alternate ? text : without_trailing_zeros(text);
}

std::string body_of(const PrintfConversion& conversion, const Decimal& value) {
  const int precision = conversion.precision.value_or(kDefaultPrecision);
  switch (conversion.conversion) {
    case 'e': return scientific_body(value, precision, conversion.alternate, 'e');
    case 'E': return scientific_body(value, precision, conversion.alternate, 'E');
    case 'g': return general_body(value, precision, conversion.alternate, false);
    case 'G': return general_body(value, precision, conversion.alternate, true);
    default: return fixed_body(value, precision, conversion.alternate);
  }
}

// Whether the body shows anything but zeros: "-0.00" is written "0.00".
bool shows_non_zero(std::string_view body) {
  // Only the digits before the exponent count.
  const std::size_t exponent = body.find_first_of("eE");
  return body.substr(0, exponent).find_first_of("123456789") != std::string_view::npos;
}

}  // namespace

std::optional<PrintfConversion> read_printf_conversion(std::string_view text, std::string& problem) {
  const std::string_view format = without_blanks(text);
  PrintfConversion conversion;
  std::size_t pos = 0;
  // Set before any check, so each early return for bad syntax already has its message; only the
  // size check replaces it, and success clears it.
  problem = "is not one printf conversion for a number (%[flags][width][.precision] then f, e, E, g or G)";
  if (format.empty() || format[pos++] != '%') return std::nullopt;
  read_flags(format, pos, conversion);
  const std::optional<int> width = field_size(format, pos);
  // Starts at 0 rather than empty, because empty means "above the cap" in the check below. Whether
  // a precision was given is kept apart in has_precision, so that "%f" leaves the field unset and
  // gets the default.
  std::optional<int> precision = 0;
  const bool has_precision = pos < format.size() && format[pos] == '.';
  if (has_precision) precision = field_size(format, ++pos);
  if (!width || !precision) {
    problem = "has a width or precision above " + std::to_string(kLargestFormatField);
    return std::nullopt;
  }
  if (has_precision) conversion.precision = *precision;
  conversion.width = *width;
  if (pos < format.size() && format[pos] == 'l') ++pos;
  // Exactly one character must be left. This test comes first, so format[pos] is not read past the
  // end when the letter is missing.
  if (pos + 1 != format.size() || std::string_view("feEgG").find(format[pos]) == std::string_view::npos)
    return std::nullopt;
  conversion.conversion = format[pos];
  problem.clear();
  return conversion;
}

std::string apply_printf_conversion(const PrintfConversion& conversion, double value) {
  const Decimal exact = decimal_of(value);
  const std::string body = body_of(conversion, exact);
  std::string sign;
  if (exact.negative && shows_non_zero(body)) {
    sign = "-";
  } else if (conversion.plus) {
    sign = "+";
  } else if (conversion.space) {
    sign = " ";
  }
  // Subtracted as int and held at 0, because an unsigned difference would wrap to a huge padding
  // when the text is wider than the field.
  const auto padding = static_cast<std::size_t>(
      std::max(0, conversion.width - static_cast<int>(sign.size() + body.size())));
  if (conversion.left) return sign + body + std::string(padding, ' ');
  // The zeros go between sign and digits: "%08.2f" turns -3.14159 into -0003.14. The '-' flag is
  // tested first and so overrides '0', as in C.
  if (conversion.zeros) return sign + std::string(padding, '0') + body;
  return std::string(padding, ' ') + sign + body;
}

}  // namespace kelvane
