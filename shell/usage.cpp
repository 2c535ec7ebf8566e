// The text of --help: the options and an example, kept in step with the
// README's table.
#include "usage.h"

namespace kelvane {

// Returns the help as one raw string literal, so line breaks, quotes and indentation are printed
// just as they stand here. A closing parenthesis directly followed by a double quote would end the
// literal early. main prints the text to stdout and exits with 0. Nothing in it is computed, so a
// changed default or exit status has to be edited here too.
std::string usage_text() {
  return R"(Usage: kelvane [DB=database] [CL=table] [T=milliseconds] [GO] [!] [--no-window]

Applies the change rows of one database table to plain-text parameter files:
for every file named in the table, a ".bak" copy, then the item-th number of
the given line replaced by the new text, row by row in order of line and item.

Options (the prefixes in any case; the values keep theirs):
  DB=path       the database: Access .mdb/.accdb, or a SQLite file
  CL=table      the table of change rows (columns fname, line, item, cntnt)
  T=ms          pause after every file rewrite, in milliseconds (default 50;
                0: no pause; decimal, or hexadecimal after $, x or 0x)
  GO            connect and run at once
  !             with GO: close after the run
  --no-window   run without a window (the default where there is no display)
  --help        this text
  --version     the version

Without a window, errors and one line per file go to stderr, and the exit
status is 0 when everything ran, 1 when the connect or the run failed, and 2
for a bad option or when GO is missing.

Example:
  kelvane DB=/data/calibration.mdb CL=cdypflan T=0 GO !
)";
}

}  // namespace kelvane
