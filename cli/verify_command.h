// --verify: the files of a run checked against its manifest.
#pragma once

#include <ostream>
#include <string>

#include "file_system.h"
#include "stop_signals.h"

namespace kelvane {

// Checks the files against `manifest_path`, or against the run folder's own
// manifest in the working folder where it is empty. Each file that no longer
// matches is a line on `out`; the count, or why the manifest cannot be read,
// goes to `err` (the count not with `quiet`). Returns the exit status: 1
// where anything does not match. The first of `signals` stops the hashing:
// the exit status then is the signal's. The files are read through `files`.
int verify_command(FileSystem& files, const std::string& manifest_path, std::ostream& out, std::ostream& err,
                   bool quiet = false, const StopSignals* signals = nullptr);

}  // namespace kelvane
