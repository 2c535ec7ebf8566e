// The error for output that could not be written: standard output, or the
// report. The run's work may be done, but its account is lost: exit status 1.
#pragma once

#include "errors.h"

namespace kelvane {

class OutputError : public FileError {
 public:
  using FileError::FileError;
};

}  // namespace kelvane
