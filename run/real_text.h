// Numbers a table holds as REAL (SQLite, an Access Double) written as a
// parameter file wants them: a double such as 0.1 + 0.2 holds more digits
// than anyone typed, and the shortest text that reads back as the same
// double may take an exponent, which the item rule reads as two numbers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "value.h"

namespace kelvane {

// The significant digits a REAL keeps: as many as a double always holds
// exactly, so that 0.30000000000000004 is 0.3.
inline constexpr int kRealDigits = 15;

// `number` rounded to kRealDigits significant digits in fixed notation,
// without trailing zeros: 8, 0.3, 0.00001, -2.5, 123456789012346000.
// Infinity stays "inf" or "-inf".
std::string fixed_real_text(double number);

// A cntnt or expect value as text: a REAL as fixed_real_text, anything else
// as the grids show it.
std::string cell_text(const Value& value);

// Whether the value is a REAL.
bool is_real(const Value& value);

// `text` (a number as a parameter file holds it: "8.0", "-.5") read as a
// number and written as fixed_real_text; nothing where it is no number.
std::optional<std::string> number_as_real_text(std::string_view text);

}  // namespace kelvane
