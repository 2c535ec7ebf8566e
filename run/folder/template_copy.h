// A run folder's content from a template: the files a run changes are files
// of their own (written by the run), every other file a symbolic link to the
// template's, so that a folder of a model costs the size of what the run changes.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <set>
#include <vector>

#include "file_system.h"

namespace kelvane {

// A regular file of the template that the run is to write in the run folder.
struct NamedFile {
  std::filesystem::path name;  // relative to both folders
  mode_t mode;                 // the template file's permission bits
};

// Fills the empty folder `folder` from `template_folder` (absolute): the
// template's tree is recreated along the way to each of `named` (paths
// relative to the template, lexically normal); every other entry is an
// absolute symbolic link to the template's, a folder holding none of
// `named` included. The named regular files are not made: they are
// returned, for the run to write straight from the template's bytes. A
// named entry that is no regular file is linked, for the check to name what
// it is; a name the template lacks is left out, for the check to report.
// Throws FileIoError naming the file that failed.
std::vector<NamedFile> fill_from_template(FileSystem& files, const std::filesystem::path& template_folder,
                                          const std::filesystem::path& folder,
                                          const std::set<std::filesystem::path>& named);

// Copies the regular file `from` to the new file `to` as the backup is
// copied, sharing the blocks where the file system can (a reflink); `to`
// gets the mode and times of `from`. What is not a regular file becomes a
// link to it, for the check to name what it is.
void copy_file_keeping_times(FileSystem& files, const std::filesystem::path& from,
                             const std::filesystem::path& to);

}  // namespace kelvane
