// The arguments as options and words: "--name VALUE" joined into one
// argument, "--" ending the options, and every argument that starts with
// "-" and is no known option refused before anything runs.
#pragma once

#include <string>
#include <vector>

#include "option_table.h"

namespace kelvane {

struct Argument {
  std::string text;  // as given: "--report", "DB=x.mdb", "GO", a file name
  // The option it is; nothing for a word that is none (it is ignored).
  const OptionSpec* option = nullptr;
  // The option's value: after "=" or the next argument, after a prefix, or
  // the whole path.
  std::string value;
};

// Reads the arguments in order. Throws OptionError naming the argument (and
// the option probably meant) for an unknown "-" option, a value given to an
// option that takes none, or an option whose value is missing. No prefix of
// an option is taken for it: a prefix unique today may not be tomorrow.
std::vector<Argument> read_arguments(const std::vector<std::string>& arguments);

}  // namespace kelvane
