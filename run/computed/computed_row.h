// A change row's optional columns op, param and format, and what the check
// works out of them: a computed row (op mul or add, or any param) gets its
// new text from the number that its item holds in the pristine file, or from
// a value given by name, and writes it in that number's notation.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "number_reach.h"

namespace kelvane {

struct ComputedRow {
  // The columns as the table holds them; empty where it has none.
  std::string op;
  std::string param;
  std::string format;

  // Set by the check before changing (resolve_computed_rows), where the
  // row is computed; cntnt then holds the text it writes.
  bool computed = false;
  NumberReach reach;  // the text replaces the whole number: its '+' and exponent
  // The whole number it replaces, as the run finds it and as the file held
  // it before the run; empty where unknown.
  std::string old_number;
  std::string number_before_run;
  // The items the number covers as the item rule reads them (a mantissa and
  // its exponent are two), before the run: what --capture writes.
  std::vector<std::pair<std::int32_t, std::string>> items_before_run;
  // Where the value came from: "base 1.30 from crop.par.bak", "cn = 0.9".
  std::string note;
  // Why the row fails the check; empty when it does not.
  std::string problem;

  bool has_columns() const { return !op.empty() || !param.empty() || !format.empty(); }
};

}  // namespace kelvane
