// Text between double quotes with every inner double quote doubled: the form
// both of an SQL identifier and of a connection string's quoted value.
#pragma once

#include <string>
#include <string_view>

namespace kelvane {

std::string double_quoted(std::string_view text);

}  // namespace kelvane
