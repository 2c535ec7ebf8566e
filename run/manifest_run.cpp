// Keeping a run's manifest.
#include "manifest_run.h"

#include "connection_string.h"
#include "name_compare.h"

namespace kelvane {

std::vector<std::filesystem::path> manifest_targets(const RunOptions& options) {
  std::vector<std::filesystem::path> targets;
  if (!options.manifest_path.empty()) targets.emplace_back(options.manifest_path);
  if (!options.template_folder.empty()) targets.emplace_back(kManifestFileName);
  return targets;
}

std::string database_path(const std::string& connection_string) {
  try {
    for (const ConnectionProperty& property : parse_connection_string(connection_string))
      if (same_name(property.keyword, "Data Source")) {
        // As the provider opens it: trailing blanks dropped, and the path
        // made whole, so that the manifest names the file wherever it is read.
        const std::string path = property.value.substr(0, property.value.find_last_not_of(' ') + 1);
        return path.empty() ? path : std::filesystem::absolute(path).lexically_normal().string();
      }
  } catch (const std::exception&) {
    // A string the connect refused names no file the run read.
  }
  return {};
}

void write_run_manifests(const ManifestRecorder& recorder, const RunRecord& record,
                         ManifestTable table, const RunOptions& options) {
  const std::vector<std::filesystem::path> targets = manifest_targets(options);
  if (targets.empty()) return;
  table.run_id = options.run_id;
  const std::optional<Manifest> manifest = recorder.finish(record, std::move(table));
  if (!manifest) return;
  for (const std::filesystem::path& target : targets) write_manifest(*manifest, target);
}

}  // namespace kelvane
