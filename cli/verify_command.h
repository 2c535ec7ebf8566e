// --verify: the files of a run checked against its manifest.
#pragma once

#include <ostream>
#include <string>

namespace kelvane {

// Checks the files against `manifest_path`, or against the run folder's own
// manifest in the working folder where it is empty. Each file that no longer
// matches is a line on `out`; the count, or why the manifest cannot be read,
// goes to `err` (the count not with `quiet`). Returns the exit status: 1
// where anything does not match.
int verify_command(const std::string& manifest_path, std::ostream& out, std::ostream& err, bool quiet = false);

}  // namespace kelvane
