// Whether a run folder already in place is the finished run asked again.
// A run folder is built without a flush per file, so after a power loss, or
// when a user or the model touched it, it may be torn or changed: it counts
// as done only when its manifest is whole, its rows are the run's, every
// file the build wrote still has the digest recorded after the run, every
// link still points at the template file it was made for, and no linked
// template file changed. Files the model wrote later do not count.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "file_system.h"
#include "run_folder.h"
#include "run_rows.h"

namespace kelvane {

// The folder in place differs from what its build left; the message names
// the folder and the first difference, and says how to go on.
class ResumeMismatch : public RunFolderError {
 public:
  using RunFolderError::RunFolderError;
};

// What the resume check is asked about: the folder, as given for the
// messages and absolute, and the run.
struct ResumeQuestion {
  std::filesystem::path given;
  std::filesystem::path folder;
  std::string rows_sha256;
  std::optional<std::string> run_id;
};

// False where no run folder is there; true where it is this run, whole.
// Throws RunFolderError where something else is in the way (not a folder,
// no manifest, other rows), ResumeMismatch where it is this run's folder
// but torn or changed.
bool run_folder_done(FileSystem& files, const ResumeQuestion& question);

// The first way the folder's content differs from its manifest `json`;
// empty where it is whole.
std::string first_difference(const nlohmann::json& json, const std::filesystem::path& folder,
                             FileSystem& files);

// Whether `folder` shows a Kelvane build from `template_folder`: its manifest
// records the template, or, torn by a power loss, it is there beside links
// into that template. Only such a folder may be removed by --rebuild.
bool built_from_template(FileSystem& files, const std::filesystem::path& folder,
                        const std::filesystem::path& template_folder);

// With --rebuild: false where nothing is at `folder`; true once a folder
// that `template_folder` built is out of the way (renamed to a temporary
// name at once, then removed). Throws RunFolderError, touching nothing, for
// anything else there.
bool remove_built_folder(FileSystem& files, const std::filesystem::path& folder, const std::filesystem::path& given,
                         const std::filesystem::path& template_folder);

}  // namespace kelvane
