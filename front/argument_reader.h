// The arguments as options and words: "--name VALUE" joined into
// "--name=VALUE", "--" ending the options, and every argument that starts
// with "-" and is no known option refused before anything runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

struct Argument {
  std::string text;             // "--report=r.csv", "DB=x.mdb", "GO", a file name
  bool is_option = false;       // a known "-" option, its value joined with "="
  bool after_end_mark = false;  // came after "--": a file name, whatever it looks like
};

// Reads the arguments in order. Throws OptionError naming the argument (and
// the option probably meant) for an unknown "-" option, a value given to an
// option that takes none, or an option whose value is missing. No prefix of
// an option is taken for it: a prefix unique today may not be tomorrow.
std::vector<Argument> read_arguments(const std::vector<std::string>& arguments);

// True when `name` ("--no-window") is among the options read.
bool has_option(const std::vector<Argument>& arguments, std::string_view name);

}  // namespace kelvane
