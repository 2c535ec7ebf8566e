// The ".bak" copy made of a parameter file before its first change in a run.
#pragma once

#include <string_view>

#include "file_system.h"

namespace kelvane {

// Copies the file to its name with ".bak" behind it through the durable
// replace, which keeps an older backup whole until the new one is (a link
// of that name is replaced, never written through). The bytes are copied
// inside the kernel where the file system allows, sharing blocks where it
// offers that. A file that does not exist is skipped: its rewrite reports
// it. Any failure throws FileIoError naming the file and what failed, with
// the older backup as it was and no file changed.
void make_backup_copy(std::string_view fname, FileSystem& files = system_files());

}  // namespace kelvane
