// Keeping a run's manifest.
#include "manifest_run.h"

#include "errors.h"
#include "report_path_check.h"

namespace kelvane {

std::vector<std::filesystem::path> manifest_targets(const RunRequest& request) {
  std::vector<std::filesystem::path> targets;
  // Already named from the starting folder, where the run still is.
  if (!request.manifest_path.empty()) targets.emplace_back(request.manifest_path);
  if (!request.template_folder.empty()) targets.emplace_back(kManifestFileName);
  return targets;
}

std::string database_path(const std::string& connection_string, const std::filesystem::path& start_folder) {
  try {
    // Made whole, so that the manifest names the file wherever it is read.
    const std::string path = database_file_of(connection_string);
    return path.empty() ? path : (start_folder / path).lexically_normal().string();
  } catch (const DatabaseError&) {
    // A string the connect refused names no file the run read.
  }
  return {};
}

void write_run_manifests(const ManifestRecorder& recorder, const RunRecord& record, ManifestTable table,
                         const std::vector<std::filesystem::path>& targets, FileSystem& files,
                         FileSystem& run_folder_files, const HashStop& stop_requested) {
  const std::optional<Manifest> manifest = recorder.finish(record, std::move(table), stop_requested);
  if (!manifest) return;
  for (const std::filesystem::path& target : targets)
    write_manifest(*manifest, target, target.is_relative() ? run_folder_files : files);
}

}  // namespace kelvane
