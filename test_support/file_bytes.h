// Whole files written and read as bytes, exactly, for tests that compare a
// file's content before and after a run.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kelvane::testing {

// Creates the parent folders; replaces an existing file.
void write_bytes(const std::filesystem::path& path, std::string_view bytes);
// A missing file reads as "".
std::string read_bytes(const std::filesystem::path& path);

}  // namespace kelvane::testing
