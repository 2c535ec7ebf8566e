// Values and rows as the provider hands them to the datasets.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace kelvane {

// NULL, an integer, a real or a text (UTF-8).
using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

struct RowSet {
  std::vector<std::string> columns;
  std::vector<std::vector<Value>> rows;
};

// How a grid shows a value: NULL as empty text, numbers without locale.
std::string value_text(const Value& value);

}  // namespace kelvane
