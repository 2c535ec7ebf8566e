// The ".bak" copy made of a parameter file before its first change in a run.
#pragma once

#include <string_view>

namespace kelvane {

// Copies the file to its name with ".bak" behind it, replacing an older
// backup. A file that does not exist is skipped: its rewrite reports it.
// A copy that fails while the file exists throws FileIoError naming the file,
// so that no file is changed without a backup.
void make_backup_copy(std::string_view fname);

}  // namespace kelvane
