// The refusals of an output's path, worded alike for every output.
#include "output_path_error.h"

#include "printable_text.h"

namespace kelvane {

OutputPathError::OutputPathError(const std::string& what, const std::string& path, const std::string& reason)
    : FileError(what + " \"" + escape_control_bytes(path) + "\" " + reason + "; nothing was changed", path) {}

ReportPathError::ReportPathError(const std::string& path, const std::string& reason)
    : OutputPathError("change report", path, reason) {}

}  // namespace kelvane
