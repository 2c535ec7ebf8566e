// What a parameter file keeps besides its content when the rewrite replaces
// it by a new file: owner, group, permission bits, ACLs and every other
// extended attribute.
#pragma once

#include <sys/stat.h>

#include <filesystem>

#include "file_system.h"

namespace kelvane {

// Gives the new file `target` the metadata of the parameter file `source`
// (whose status is `source_status`). The owner and group are kept where the
// process may give them (a privileged process; the group also for a member
// of it), else the new file is the caller's. The rwx bits, the ACLs and the
// extended attributes are always kept: where one cannot be (the file system
// or the process's rights refuse it) this throws RefusedFileError naming the
// parameter file, before its content is touched. A failure of the system
// otherwise throws FileIoError.
void copy_metadata(FileSystem& files, ReadableFile& source, const struct stat& source_status,
                   const std::filesystem::path& source_path, WritableFile& target,
                   const std::filesystem::path& target_path);

}  // namespace kelvane
