// One value as the provider hands it to the datasets (NULL, integer, real or
// UTF-8 text), and how it reads as text.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace kelvane {

using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

// How a grid shows a value: NULL as empty text, numbers without locale.
std::string value_text(const Value& value);

}  // namespace kelvane
