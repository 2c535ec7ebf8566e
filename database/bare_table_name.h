// A table name as the table box may give it, with or without the brackets
// that SQL needs around a name with blanks.
#pragma once

#include <string>
#include <string_view>

namespace kelvane {

// "[my plan]" and "my plan" both give "my plan"; nothing else is touched.
std::string bare_table_name(std::string_view name);

}  // namespace kelvane
