// Numbers that the item rule splits: a row may hold one number written with
// an exponent (1.5e-3, 2E+05, Fortran's 1.5D-03) or a decimal comma (0,75),
// which the item rule reads as several items. Such a row is harmless as a
// line's last change,
// but every later row of that line would hit a part of it, or a number after
// it, instead of the number the table means: the exponent of 1.5e-3 becomes
// the second item, so a row for item 2 would turn it into 1.5e9.0.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "run_rows.h"

namespace kelvane {

// One number in a notation the item rule splits, and how to write it so
// that it stays one item.
struct SplitNumber {
  bool exponent = false;       // written with an exponent
  bool decimal_comma = false;  // written with a decimal comma
  // The same number with a decimal point and no exponent ("0.0015"); empty
  // where that would be too long to suggest.
  std::string plain;
};

// What `text` is when it is one such number (blanks around it allowed);
// nothing for a text that is one item, several values ("3 4", "1,5,7") or
// none ("", "n/a").
std::optional<SplitNumber> split_number(std::string_view text);

// The rows of `file` whose text is a split number with a later row of the
// same line after it, by their index in run order, each with its problem:
// "\"1.5e-3\" is one number, but the item rule reads it as 2 items, so the
// later row for line 1 item 2 (\"9.0\") would change part of it or a number
// after it; write it without an exponent, as 0.0015".
std::map<std::size_t, std::string> split_number_problems(const FileRows& file);

}  // namespace kelvane
