// Whether a run makes a file's ".bak" copy: each run, or only where none
// exists yet (so that it stays the file as it was before the first run).
#pragma once

#include <string_view>

#include "file_system.h"
#include "run_request.h"

namespace kelvane {

bool backup_due(std::string_view fname, BackupMode mode, FileSystem& files);

}  // namespace kelvane
