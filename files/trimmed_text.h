// A value typed by hand without the blanks around it: what no one sees at
// either end of a cell, a CSV field, a connection string's key, a line of a
// values file or an option of a computed row.
#pragma once

#include <string_view>

namespace kelvane {

// Space, tab, the line ends and the page breaks: the characters that show
// as nothing at the end of a value, as C's isspace reads them without a
// locale. A no-break space and other letters beyond ASCII are kept, as they
// may be part of a name.
inline constexpr std::string_view kBlanks = " \t\r\n\v\f";

// `text` without the blanks at its start and its end; empty when it is
// nothing but blanks.
std::string_view trimmed(std::string_view text);

}  // namespace kelvane
