// The error for output that could not be written: standard output, or the
// report. The run's work may be done, but its account is lost: exit status 1.
#pragma once

#include <stdexcept>

namespace kelvane {

class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kelvane
