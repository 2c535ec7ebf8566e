// Reading a manifest's JSON back, for the resume check and --verify.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>

#include "file_system.h"

namespace kelvane {

// The manifest's JSON. Throws ManifestError naming the file when it cannot
// be read or is not JSON.
nlohmann::json read_manifest_json(const std::filesystem::path& manifest, FileSystem& files = system_files());

}  // namespace kelvane
