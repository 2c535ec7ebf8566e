// How a value reads as text: NULL as empty text, numbers in the shortest form
// that reads back the same, whatever the locale.
#include "value.h"

#include <charconv>
#include <type_traits>

namespace kelvane {
namespace {

// std::to_chars ignores the locale and gives the shortest text that reads
// back as the same number.
template <typename Number>
std::string number_text(Number number) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string value_text(const Value& value) {
  return std::visit(
      [](const auto& held) -> std::string {
        using Held = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<Held, std::monostate>) {
          return {};
        } else if constexpr (std::is_same_v<Held, std::string>) {
          return held;
        } else {
          return number_text(held);
        }
      },
      value);
}

}  // namespace kelvane
