// The error for an argument the command line cannot take: an unknown or
// mistyped option, or an option without its value. Nothing has run when it
// is thrown; the process ends with exit status 2.
#pragma once

#include <stdexcept>
#include <string>

namespace kelvane {

class OptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kelvane
