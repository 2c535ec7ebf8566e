// The columns every change table has, and the words each message about a
// missing one ends with: the CSV and sheet readers, the hint at a typo and
// the run's query of a database table all name the same four.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// In the order messages name them.
inline constexpr std::array<std::string_view, 4> kChangeColumns{"fname", "line", "item", "cntnt"};

// "a change table needs the columns fname, line, item and cntnt".
inline constexpr std::string_view kChangeColumnsNeeded = "a change table needs the columns fname, line, item and cntnt";

// Whether `name` is one of kChangeColumns, without regard to case.
bool is_change_column(std::string_view name);

// The change columns `present` lacks (names compared without regard to
// case), in the order of kChangeColumns. A table of observations, one with
// a column `name`, reads items and writes none: it needs no cntnt.
std::vector<std::string> missing_change_columns(const std::vector<std::string>& present);

}  // namespace kelvane
