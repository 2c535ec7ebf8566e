// The ".bak" copy made of a parameter file before its first change in a run.
#pragma once

#include <string_view>

#include "file_system.h"

namespace kelvane {

// Copies the file to its name with ".bak" behind it, in the way that keeps
// an older backup whole until the new one is: into a new file of a short
// random name in the same folder, flushed to disk, renamed over the old
// backup (a link of that name is replaced, never written through), and the
// folder flushed. A file that does not exist is skipped: its rewrite reports
// it. Any failure throws FileIoError naming the file and what failed, with
// the older backup as it was and no file changed.
void make_backup_copy(std::string_view fname, FileSystem& files = system_files());

}  // namespace kelvane
