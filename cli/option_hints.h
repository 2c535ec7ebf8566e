// Arguments that look like a mistyped option ("--db=x", "DB" without "=",
// "D=x"): they are still ignored, as every unknown argument is, but the user
// is told, since a run with the option silently missing is worse.
#pragma once

#include <string>
#include <vector>

namespace kelvane {

// "-h" and "--help".
bool asks_for_help(const std::vector<std::string>& arguments);

// One message per argument that is ignored but looks like an attempt at an
// option, saying what was probably meant. Known options and other unknown
// arguments give none.
std::vector<std::string> ignored_option_warnings(const std::vector<std::string>& arguments);

}  // namespace kelvane
