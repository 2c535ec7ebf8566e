// The command-line options: DB=, T=, CL=, GO, "!" and a bare database path.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run_options.h"

namespace kelvane {

// Where the options take effect: the window's boxes and components, or the
// settings of a run without a window.
class OptionTarget {
 public:
  virtual ~OptionTarget() = default;
  virtual void set_db_name(const std::string& path) = 0;
  virtual void set_t_lag(std::int32_t milliseconds) = 0;
  virtual void set_table_name(const std::string& name) = 0;
};

struct SequenceFlags {
  bool auto_run = false;   // "GO"
  bool stay_open = true;   // "!" switches it off
  RunOptions run;          // --dry-run, --restore, --backup=, --report=, ...
};

// Applies the arguments (the program's path excluded) in order; a later
// option overrides an earlier one. An argument that is no option but names an
// existing file is the database, as DB= would give it, and so is every
// argument after "--"; any other unknown or empty word is ignored.
// An unknown "-" option throws OptionError before any option takes effect.
// A bad "T=" or option value throws ConversionError and stops at that
// argument, with the earlier options already in force.
SequenceFlags apply_options(const std::vector<std::string>& arguments, OptionTarget& target);

// The "T=" value: decimal or hexadecimal ("$", "x", "0x") within 32 bits,
// optional leading blanks and sign, nothing after the digits. Negative
// values are refused: a pause cannot be negative. Throws ConversionError
// naming the text.
std::int32_t parse_pause_milliseconds(std::string_view text);

}  // namespace kelvane
