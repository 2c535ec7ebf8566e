// Stripping the SQL brackets from a table name; only a matching pair at both
// ends counts, since "[" or "]" alone may be part of a stored name.
#include "bare_table_name.h"

#include "double_quoted.h"
#include "trimmed_text.h"

namespace kelvane {

std::string bare_table_name(std::string_view name) {
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  return std::string(name);
}

std::string quoted_table_name(std::string_view typed_name) {
  return double_quoted(bare_table_name(trimmed(typed_name)));
}

}  // namespace kelvane
