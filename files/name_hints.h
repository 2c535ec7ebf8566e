// Why a name that is not found was probably not found: it is a Windows
// path, which means nothing here, or the file on disk differs only in case.
// Tables and command lines written on Windows carry both.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "file_system.h"

namespace kelvane {

// "a Windows path (drive C:)" for "C:\models\crop.par" or "C:/models";
// "a Windows network path (\\server\share)" for "\\server\share\crop.par"
// or "//server/share/..."; nothing for a name this system can take.
std::optional<std::string> windows_path_kind(std::string_view name);

// The name of the entry beside `path` that differs from its last part only
// in the case of ASCII letters; nothing when there is none (or several).
std::optional<std::string> name_differing_in_case(FileSystem& files, const std::filesystem::path& path);

}  // namespace kelvane
