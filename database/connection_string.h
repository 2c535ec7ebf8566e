// The connection string for the Access provider, and reading one back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// The fixed pieces around the database path. A path holding ";" or a double
// quote is written as a quoted value, so it can never add or change a
// property.
std::string build_connection_string(std::string_view db_path);

struct ConnectionProperty {
  std::string keyword;
  std::string value;  // quotes removed; `""` reads as the empty value
};

// Throws DatabaseError on a malformed string (an unclosed quote).
std::vector<ConnectionProperty> parse_connection_string(std::string_view text);

}  // namespace kelvane
