// Stand-in for the run manifest until it is in.
#include "manifest_stub.h"

namespace kelvane {

std::string rows_digest(const std::vector<FileRows>& files) { return std::to_string(files.size()); }

std::optional<ManifestRun> read_manifest_run(const std::filesystem::path&) { return std::nullopt; }

}  // namespace kelvane
