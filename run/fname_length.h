// File names no file can have on Linux: longer than a path may be, or with
// a part longer than a name in a folder may be. Refused while the table is
// read, so that a hostile name of megabytes goes no further than that.
#pragma once

#include <cstddef>
#include <string>

namespace kelvane {

// The longest path the system takes (PATH_MAX, its final NUL left out), and
// the longest name of one entry in a folder (NAME_MAX).
inline constexpr std::size_t kLongestPath = 4095;
inline constexpr std::size_t kLongestName = 255;

// Throws DatabaseError naming the place of the name in the table (`where`:
// "table \"plan\" row 3") and the name, shortened in the middle, when
// `fname` is longer than kLongestPath or one of its parts ("/" or "\"
// between them) longer than kLongestName.
void check_fname_length(const std::string& fname, const std::string& where);

}  // namespace kelvane
