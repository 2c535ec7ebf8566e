// Doubling is the only escape both SQL identifiers and connection string
// values know, so any byte other than '"' passes through unchanged.
#include "double_quoted.h"

namespace kelvane {

std::string double_quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace kelvane
