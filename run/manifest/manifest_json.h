// Reading a manifest back, for the resume check and --verify: only from a
// regular file of at most kManifestSizeLimit bytes, and keeping only what
// they need (the run, the rows' digest, each file's name and digest after
// the run), so that a damaged or hostile manifest costs little memory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "file_system.h"

namespace kelvane {

// A manifest of a run of some 100 000 rows; a bigger one is refused.
inline constexpr std::size_t kManifestSizeLimit = std::size_t{16} << 20;

// One file as the manifest records it.
struct RecordedFile {
  std::string fname;  // the name's bytes, also where the name is not UTF-8
  std::optional<std::string> after_sha256;
};

// What a manifest holds of the run and its files.
struct ManifestSummary {
  bool has_run = false;                // the table's "run" is a text or null
  std::optional<std::string> run_id;   // the text
  std::optional<std::string> rows_sha256;
  bool has_files = false;              // "files" is an array
  std::vector<RecordedFile> files;
  bool files_whole = true;             // every file has its fname and after_sha256
};

// Throws ManifestError naming the file when it cannot be read, is not a
// regular file, is too big, or is not a JSON object.
ManifestSummary read_manifest_summary(const std::filesystem::path& manifest, FileSystem& files);

// What --verify reads of a manifest, in one read and one parse: its
// summary, returned, and in `template_only` an object holding only the
// root's "template" value (empty where the manifest has none), for
// check_run_folder_template. Throws ManifestError as read_manifest_summary
// does.
ManifestSummary read_manifest_for_verify(const std::filesystem::path& manifest, FileSystem& files,
                                         nlohmann::json& template_only);

// The whole manifest as JSON, read under the same bounds, for what needs
// more of it than the summary (a run folder's links and template record).
// Throws ManifestError as read_manifest_summary does, also for one that
// nests deeper than a manifest does.
nlohmann::json read_manifest_json(const std::filesystem::path& manifest, FileSystem& files);

}  // namespace kelvane
