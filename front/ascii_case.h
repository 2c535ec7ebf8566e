// Case rules of the command line: only "a" to "z" change case, whatever the
// locale, so an option is recognised alike on every system.
#pragma once

#include <string>
#include <string_view>

namespace kelvane {

std::string ascii_upper(std::string_view text);

// True when `text` begins with `upper_prefix` (given in upper case) in any case.
bool starts_with_any_case(std::string_view text, std::string_view upper_prefix);

}  // namespace kelvane
