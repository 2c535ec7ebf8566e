// What a run needs to keep its manifest: where the manifests go, the
// database the run read, and the writing once the run has ended.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "manifest_recorder.h"
#include "run_record.h"
#include "run_request.h"

namespace kelvane {

// --manifest's file, made whole from the current folder, and the run
// folder's own, relative, where the run builds one from a template (the run
// works inside it).
std::vector<std::filesystem::path> manifest_targets(const RunRequest& request);

// The database file a connection string names, a relative one taken from
// `start_folder`; empty where it names none.
std::string database_path(const std::string& connection_string, const std::filesystem::path& start_folder);

// Writes the run's manifest to every target; nothing where the run ended
// before it read its rows or a stop came while it hashed. Throws FileIoError
// naming the manifest. A relative target is the run folder's own manifest,
// written through `run_folder_files`; the others go through `files`.
void write_run_manifests(const ManifestRecorder& recorder, const RunRecord& record, ManifestTable table,
                         const std::vector<std::filesystem::path>& targets, FileSystem& files,
                         FileSystem& run_folder_files, const HashStop& stop_requested = {});

}  // namespace kelvane
