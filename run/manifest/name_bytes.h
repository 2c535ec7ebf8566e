// File names as a manifest keeps them. JSON holds Unicode text only, and a
// Linux file name is bytes: a name that is not UTF-8 is kept a second time
// with its bytes written out, so that it is read back as the same name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvane {

// Nothing where `name` is UTF-8; else the name with every byte that is not
// part of a UTF-8 character, and every "%", written as "%" and two
// uppercase hex digits ("caf%E9.par").
std::optional<std::string> escaped_name_bytes(std::string_view name);

// The bytes escaped_name_bytes wrote; nothing where `escaped` is malformed.
std::optional<std::string> name_from_escaped_bytes(std::string_view escaped);

}  // namespace kelvane
