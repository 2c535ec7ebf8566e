// Every option that starts with "-", spelled exactly, and whether it takes a
// value (given as "--name=VALUE" or as "--name VALUE").
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace kelvane {

struct KnownOption {
  std::string_view name;
  bool takes_value = false;
};

std::span<const KnownOption> known_options();

// The option named exactly `name` (without "=" and a value), if there is one.
std::optional<KnownOption> find_known_option(std::string_view name);

}  // namespace kelvane
