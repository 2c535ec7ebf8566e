// The digits of a double and their rounding. std::to_chars gives the digits
// correctly rounded from the binary value without looking at the locale;
// 40 of them decide the 16th digit except where it reads as an exact half,
// and there the exact expansion settles whether the value lies above it.
#include "decimal_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace kelvane {
namespace {

// A double's exact decimal expansion has at most 767 significant digits.
constexpr int kExactDigits = 800;
constexpr int kPlentyDigits = 40;

void trim(Decimal& value) {
  const std::size_t first = value.digits.find_first_not_of('0');
  if (first == std::string::npos) {
    value.digits.clear();
    value.point = 0;
    return;
  }
  value.digits.erase(0, first);
  value.point -= static_cast<int>(first);
  value.digits.erase(value.digits.find_last_not_of('0') + 1);
}

// The magnitude's digits as to_chars writes them in scientific notation.
Decimal scientific_digits(double magnitude, int precision) {
  std::vector<char> text(static_cast<std::size_t>(precision) + 32);
  const auto [end, error] =
      std::to_chars(text.data(), text.data() + text.size(), magnitude, std::chars_format::scientific, precision);
  (void)error;  // the buffer is large enough for any double
  const std::string_view written(text.data(), static_cast<std::size_t>(end - text.data()));
  const std::size_t e = written.find('e');
  Decimal value;
  for (const char c : written.substr(0, e))
    if (c != '.') value.digits += c;
  int exponent = 0;
  const std::string_view power = written.substr(e + 1);
  std::from_chars(power.data() + (power.front() == '+' ? 1 : 0), power.data() + power.size(), exponent);
  value.point = exponent + 1;
  return value;
}

// Keeps the first `count` digits of `value`, rounding up where `round_up`.
Decimal cut(const Decimal& value, int count, bool round_up) {
  Decimal result = value;
  if (count <= 0) {
    result.digits = round_up ? "1" : "";
    result.point = value.point - count + (round_up ? 1 : 0);
    if (!round_up) result.point = 0;
    return result;
  }
  result.digits.resize(static_cast<std::size_t>(count));
  if (round_up) {
    int at = count - 1;
    while (at >= 0 && result.digits[static_cast<std::size_t>(at)] == '9') result.digits[static_cast<std::size_t>(at--)] = '0';
    if (at < 0) {
      result.digits.insert(result.digits.begin(), '1');
      ++result.point;
    } else {
      ++result.digits[static_cast<std::size_t>(at)];
    }
  }
  trim(result);
  if (result.is_zero()) result.negative = false;
  return result;
}

// Rounds to the first `count` digits, half away from zero: the digit after
// them decides, as all the digits are exact.
Decimal round_digits(const Decimal& value, int count) {
  if (count >= static_cast<int>(value.digits.size())) return value;
  const char next = count >= 0 ? value.digits[static_cast<std::size_t>(count)] : '0';
  return cut(value, count, next >= '5');
}

}  // namespace

int Decimal::decimals() const { return std::max(0, static_cast<int>(digits.size()) - point); }

Decimal decimal_of(double value, int significant) {
  Decimal plenty = scientific_digits(std::fabs(value), kPlentyDigits);
  const std::size_t next = static_cast<std::size_t>(significant);
  // An exact-looking half may be a rounding of something just below it.
  if (plenty.digits.size() > next && plenty.digits[next] == '5' &&
      plenty.digits.find_first_not_of('0', next + 1) == std::string::npos)
    plenty = scientific_digits(std::fabs(value), kExactDigits);
  plenty.negative = std::signbit(value);
  trim(plenty);
  Decimal rounded = round_digits(plenty, significant);
  if (rounded.is_zero()) rounded.negative = false;
  return rounded;
}

Decimal rounded_to_decimals(const Decimal& value, int decimals) {
  return round_digits(value, value.point + decimals);
}

Decimal rounded_to_significant(const Decimal& value, int significant) {
  return round_digits(value, std::max(1, significant));
}

std::string fixed_digits(const Decimal& value, int decimals) {
  decimals = std::max(decimals, value.decimals());
  std::string whole;
  std::string fraction;
  const int size = static_cast<int>(value.digits.size());
  for (int at = std::min(0, value.point); at < std::max(size, value.point); ++at) {
    const char digit = at >= 0 && at < size ? value.digits[static_cast<std::size_t>(at)] : '0';
    (at < value.point ? whole : fraction) += digit;
  }
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  if (whole.empty()) whole = "0";
  fraction.resize(static_cast<std::size_t>(decimals), '0');
  return decimals == 0 ? whole : whole + "." + fraction;
}

}  // namespace kelvane
