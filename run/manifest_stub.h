// Stand-in for the run manifest until it is in: the names the run folder's
// resume needs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run_rows.h"

namespace kelvane {

inline constexpr std::string_view kManifestFileName = "kelvane-run.json";

std::string rows_digest(const std::vector<FileRows>& files);

struct ManifestRun {
  std::optional<std::string> run_id;
  std::string rows_sha256;
};

std::optional<ManifestRun> read_manifest_run(const std::filesystem::path& manifest);

}  // namespace kelvane
