// The long options that say what a run does besides applying the table
// (--dry-run, --restore, --backup=, --report=, --crlf, --encoding=,
// --keep-columns). They are spelled exactly, as Linux tools spell theirs.
#pragma once

#include <string_view>

#include "run_options.h"

namespace kelvane {

// Applies `argument` to `options` when it is one of these options and says
// whether it was. A bad value throws ConversionError naming the option.
bool apply_run_option(std::string_view argument, RunOptions& options);

}  // namespace kelvane
