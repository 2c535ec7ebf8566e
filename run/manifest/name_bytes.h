// File names as a manifest keeps them. JSON holds Unicode text only, and a
// Linux file name is bytes: a name that is not UTF-8 is kept a second time
// with its bytes written out, so that it is read back as the same name.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// Nothing where `name` is UTF-8; else the name with every byte that is not
// part of a UTF-8 character, and every "%", written as "%" and two
// uppercase hex digits ("caf%E9.par").
std::optional<std::string> escaped_name_bytes(std::string_view name);

// The bytes escaped_name_bytes wrote; nothing where `escaped` is malformed.
std::optional<std::string> name_from_escaped_bytes(std::string_view escaped);

// Puts `name` in `object` under `key` (U+FFFD for what is not UTF-8, once
// dumped) and, where it is not UTF-8, its bytes under `key` + "_bytes".
void put_name(nlohmann::json& object, const std::string& key, const std::string& name);
// The name put_name put: its bytes where they were kept and are well formed.
// Throws nlohmann::json::exception where `key` holds no text.
std::string name_at(const nlohmann::json& object, const std::string& key);

// The same for a list of names: `key` + "_bytes" is a list of as many, each
// escaped, where any of them is not UTF-8.
void put_names(nlohmann::json& object, const std::string& key, const std::vector<std::string>& names);
std::vector<std::string> names_at(const nlohmann::json& object, const std::string& key);

}  // namespace kelvane
