// A table's columns against the four every change table needs.
#include "change_columns.h"

#include <algorithm>

#include "name_compare.h"

namespace kelvane {

// Matches column names against the fixed list of change columns in both directions: whether one
// name belongs to it, and which of its entries a table lacks. Both go through same_name.
bool is_change_column(std::string_view name) {
  return std::any_of(kChangeColumns.begin(), kChangeColumns.end(),
                     [name](std::string_view needed) { return same_name(name, needed); });
}

std::vector<std::string> missing_change_columns(const std::vector<std::string>& present) {
  const auto there = [&present](std::string_view needed) {
    return std::any_of(present.begin(), present.end(), [needed](const std::string& name) { return same_name(name, needed); });
  };
  std::vector<std::string> missing;
  for (const std::string_view needed : kChangeColumns) {
    // With FNAME and Name present, only line and item are reported.
    if (needed == "cntnt" && there("name")) continue;
    if (!there(needed)) missing.emplace_back(needed);
  }
  return missing;
}

}  // namespace kelvane
