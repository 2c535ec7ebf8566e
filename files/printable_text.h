// Text from outside (file names from a table) made safe to show on one line.
#pragma once

#include <string>
#include <string_view>

namespace kelvane {

// `text` with every control character written out, so that a name cannot
// start a new line or send terminal commands: newline, carriage return and
// tab as \n, \r and \t, the other C0 and C1 controls and DEL as \xNN (a C1
// control in UTF-8 as its two bytes), and the Unicode line and paragraph
// separators as \u2028 and \u2029. Everything else, backslashes and
// non-ASCII letters included, stays as it is.
std::string escape_control_bytes(std::string_view text);

// `text` between double quotes as a message names a value or a name, with
// its control characters written out as escape_control_bytes does: a value
// that holds a line end or a terminal command still shows on one line.
// A string, not a view: for a std::string argument, lookup also finds
// std::quoted, and only an exact match keeps this one chosen over it.
std::string quoted(const std::string& text);

}  // namespace kelvane
