// What a mistyped option was probably meant to be. A word that looks like a
// mistyped option ("DB" without "=", "D=x", "/go") is ignored with a warning,
// as the table's own words always were; a "-" argument that is no option is
// refused (argument_reader.h) with the same hint.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// "-h" and "--help".
bool asks_for_help(const std::vector<std::string>& arguments);

// The option `argument` was probably meant to be, as it would be written
// ("DB=x.mdb", "--dry-run", "--report=r.csv"): one of the table's words
// spelled another way, or the one "-" option within two typing slips of it.
// Nothing when no option is that close.
std::optional<std::string> option_meant_by(std::string_view argument);

// One message per word that is ignored but looks like an attempt at an
// option, saying what was probably meant. Options, "-" arguments (refused
// before this is asked) and other words give none.
std::vector<std::string> ignored_option_warnings(const std::vector<std::string>& arguments);

}  // namespace kelvane
