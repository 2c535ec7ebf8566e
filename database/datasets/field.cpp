// Reading one column of a dataset's current row as text or as a 32-bit
// integer.
#include "field.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <variant>

#include "database_errors.h"

namespace kelvane {
namespace {

constexpr std::int64_t kMinInt32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMaxInt32 = std::numeric_limits<std::int32_t>::max();

// AsInteger's visit picks among these overloads by the type the value holds; an empty result
// becomes its ConversionError.
std::optional<std::int32_t> integer_of(std::int64_t number) {
  if (number < kMinInt32 || number > kMaxInt32) return std::nullopt;
  return static_cast<std::int32_t>(number);
}

std::optional<std::int32_t> integer_of(double number) {
  if (!std::isfinite(number) || number != std::trunc(number)) return std::nullopt;
  // Must come before the cast, since converting a double outside the target's range is undefined.
  // 3e10 is whole and stops here.
  if (number < static_cast<double>(kMinInt32) || number > static_cast<double>(kMaxInt32)) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(number);
}

// Leading blanks, an optional sign, then decimal digits and nothing else.
std::optional<std::int32_t> integer_of(const std::string& text) {
  std::size_t pos = text.find_first_not_of(' ');
  // Empty or all-blank text ends here, so it is refused where NULL gives 0.
  if (pos == std::string::npos) return std::nullopt;
  const bool negative = text[pos] == '-';
  if (text[pos] == '-' || text[pos] == '+') ++pos;
  const std::string_view digits = std::string_view(text).substr(pos);
  // Needed because from_chars would take a second minus sign itself and stop quietly at a trailing
  // character: "+-5" leaves "-5" here and is refused.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  std::int64_t magnitude = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  // Twenty nines overflow even 64 bits and are caught here.
  if (result.ec != std::errc()) return std::nullopt;
  // The sign is applied in 64 bits before the range test, so "-2147483648" passes while
  // "2147483648" does not.
  return integer_of(negative ? -magnitude : magnitude);
}

}  // namespace

std::string Field::AsString() const { return value_text(value_); }

std::int32_t Field::AsInteger() const {
  // NULL reads as 0.
  const std::optional<std::int32_t> number =
      std::visit([](const auto& held) -> std::optional<std::int32_t> {
        // Decided at compile time, because no integer_of overload takes std::monostate.
        if constexpr (std::is_same_v<std::decay_t<decltype(held)>, std::monostate>) {
          return 0;
        } else {
          return integer_of(held);
        }
      }, value_);
  if (!number) {
    throw ConversionError("column \"" + column_ + "\": \"" + value_text(value_) + "\" is not an integer", column_);
  }
  return *number;
}

}  // namespace kelvane
