// The text of --help, and the version.
#pragma once

#include <string>

namespace kelvane {

inline constexpr const char* kVersion = "1.0.0.0";

std::string usage_text();

}  // namespace kelvane
