// A path where the run must not write one of its own files (the report, the
// capture, a manifest): something is there that is not a regular file, or
// a file the run reads or changes.
#pragma once

#include <string>

#include "errors.h"

namespace kelvane {

// "<what> \"<path>\" <reason>; nothing was changed".
class OutputPathError : public FileError {
 public:
  OutputPathError(const std::string& what, const std::string& path, const std::string& reason);
};

// The change report's path is refused: no report is written where it was.
class ReportPathError : public OutputPathError {
 public:
  ReportPathError(const std::string& path, const std::string& reason);
};

}  // namespace kelvane
