// Comparing table and column names as Access does for the names in use:
// ASCII letters without regard to case, every other byte exactly.
#pragma once

#include <cstddef>
#include <string_view>

namespace kelvane {

inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

}  // namespace kelvane
