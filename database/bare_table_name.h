// A table name as the table box may give it, with or without the brackets
// that SQL needs around a name with blanks.
#pragma once

#include <string>
#include <string_view>

namespace kelvane {

// "[my plan]" and "my plan" both give "my plan"; nothing else is touched.
std::string bare_table_name(std::string_view name);

// The table name as typed in the table box, made an SQL identifier: blanks
// around it dropped, a pair of brackets taken off, then double-quoted, so
// that a name such as "case", "order" or "we[ir]d;drop" (a CSV file's) can
// stand in a query.
std::string quoted_table_name(std::string_view typed_name);

}  // namespace kelvane
