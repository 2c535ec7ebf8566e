// A run folder's content from a template: the files a run changes are real
// copies of their own, every other file a symbolic link to the template's,
// so that a folder of a model costs the size of what the run changes.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "file_system.h"

namespace kelvane {

// Fills the empty folder `folder` from `template_folder` (absolute): the
// template's tree is recreated along the way to each of `copied` (paths
// relative to the template, lexically normal), whose files are copied with
// their mode and times; every other entry is an absolute symbolic link to
// the template's, a folder holding none of `copied` included. A name of
// `copied` the template lacks is left out, for the check to report. A copy
// of a file that its owner may not write is the run's own to change: it is
// made writable for the run, and its name and the template's mode are
// returned, to be given back once the run is done. Throws FileIoError naming
// the file that failed.
using KeptModes = std::vector<std::pair<std::filesystem::path, mode_t>>;
KeptModes fill_from_template(FileSystem& files, const std::filesystem::path& template_folder,
                             const std::filesystem::path& folder, const std::set<std::filesystem::path>& copied);

// Gives each file of `modes` under `folder` its mode back.
void give_modes_back(FileSystem& files, const std::filesystem::path& folder, const KeptModes& modes);

// Copies the regular file `from` to the new file `to` as the backup is
// copied, sharing the blocks where the file system can (a reflink); `to`
// gets the mode and times of `from`. What is not a regular file becomes a
// link to it, for the check to name what it is.
void copy_file_keeping_times(FileSystem& files, const std::filesystem::path& from,
                             const std::filesystem::path& to);

}  // namespace kelvane
