// One set of blanks for every value the tool trims, so a cell, a CSV field
// and a values file agree on what "1 " and "1\r" hold.
#include "trimmed_text.h"

namespace kelvane {

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

}  // namespace kelvane
