// Rounding REAL values to the digits a double holds, written without an
// exponent, whatever the locale.
#include "real_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <variant>

namespace kelvane {

// Writes numbers in plain decimal by having std::to_chars round them in scientific form and then
// placing the point by hand. Table values and numbers parsed from text both pass through here, so
// 8.0 from a table and "8.00" from a file come out as the same "8" and can be compared as text.
std::string fixed_real_text(double number) {
  if (!std::isfinite(number)) return number > 0 ? "inf" : number < 0 ? "-inf" : "nan";
  if (number == 0) return "0";  // -0 too
  // "d.dddddddddddddde+XX": the digits rounded, and where the point goes.
  char scientific[64];
  const auto written =
      std::to_chars(scientific, scientific + sizeof scientific, number, std::chars_format::scientific, kRealDigits - 1);
  const std::string_view text(scientific, static_cast<std::size_t>(written.ptr - scientific));
  const bool negative = text.front() == '-';
  const std::size_t e = text.find('e');
  std::string digits;
  for (const char c : text.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
    if (c != '.') digits += c;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  std::string fixed;
  if (exponent < 0) {
    // 1e-05 leaves the digits "1" and the exponent -5, so four zeros go between the point and the
    // 1: 0.00001.
    fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else {
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    // Dropped zeros before the point are put back: 1e20 has one digit and whole is 21, so twenty
    // zeros follow.
    if (digits.size() <= whole) {
      fixed = digits + std::string(whole - digits.size(), '0');
    } else {
      fixed = digits.substr(0, whole) + "." + digits.substr(whole);
    }
  }
  return negative ? "-" + fixed : fixed;
}

bool is_real(const Value& value) { return std::holds_alternative<double>(value); }

std::string cell_text(const Value& value) {
  if (const double* number = std::get_if<double>(&value)) return fixed_real_text(*number);
  return value_text(value);
}

std::optional<std::string> number_as_real_text(std::string_view text) {
  double number = 0;
  const auto read = std::from_chars(text.data(), text.data() + text.size(), number);
  // from_chars stops at the first character it cannot use. "1.2.3" reads as 1.2 with ".3" left
  // over, and the pointer test refuses it.
  if (read.ec != std::errc() || read.ptr != text.data() + text.size()) return std::nullopt;
  return fixed_real_text(number);
}

}  // namespace kelvane
