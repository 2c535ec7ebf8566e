// How messages show a database file's path.
#pragma once

#include <string>

namespace kelvane {

// The path made absolute, so that a message about a relative name says
// which folder it was looked for in; the path as given when that fails.
std::string full_path(const std::string& path);

}  // namespace kelvane
