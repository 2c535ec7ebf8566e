// Numbers as parameter files and optimisers write them: read in the C
// locale, with an exponent written E, e, D (Fortran's double precision) or
// d; and a computed value written back in the notation of the number it
// replaces (its decimals, its exponent's letter, sign and digits, a '+' in
// front), so that a model reads its file as before.
#pragma once

#include <climits>
#include <optional>
#include <string>
#include <string_view>

#include "decimal_number.h"

namespace kelvane {

// The exponent letters a number may carry.
bool is_exponent_letter(char c);

// A number given as a value (a values file, --value, a mul or add row's
// cntnt): blanks around it, an optional sign, digits with at most one
// point, an optional exponent. `problem` says why there is no value:
// "is not a number", "is not finite" (nan, inf), "is out of range".
struct ValueReading {
  std::optional<double> value;
  std::string problem;
};
ValueReading read_value(std::string_view text);

// How a number is written in a file.
struct ExponentForm {
  char letter = 'E';
  bool sign_written = false;  // E+03 and E-03 show a sign, E03 does not
  int digits = 1;             // the exponent's digits, leading zeros counted
};

struct Notation {
  bool plus = false;   // a '+' stands in front
  bool point = false;  // the mantissa has a decimal point
  int decimals = 0;    // digits after it
  bool zero_lead = false;  // with an exponent: a mantissa 0.ddd (or .ddd)
  std::optional<ExponentForm> exponent;
};

// A number as written in a file: the text from a '+' directly before it
// through its exponent ("+1.5E-03", "75", "1.0D+00"). Nothing unless it is
// one decimal number: "-", ".", "1-2" and "1.2.3" are not.
struct WrittenNumber {
  double value = 0;
  Notation notation;
};
std::optional<WrittenNumber> read_written_number(std::string_view text);

// Why a value cannot be written in a notation.
enum class WriteProblem {
  kNone,
  kNotFinite,
  kNotWhole,  // the notation is a whole number and the value has decimals
};

struct WrittenValue {
  std::string text;
  WriteProblem problem = WriteProblem::kNone;
};

// `value` rounded to 15 significant digits and written with the fewest
// digits that show it, but no fewer decimals than `notation` has, in its
// notation: fixed stays fixed, a whole number stays whole (or kNotWhole),
// an exponent keeps its letter, the form of its sign and at least its
// digits; a mantissa 0.ddd stays so, any other gets one non-zero digit
// before the point. `max_decimals` caps the decimals (for --keep-columns:
// the value is rounded there, half away from zero, and keeps its point).
WrittenValue write_like(double value, const Notation& notation, int max_decimals = INT_MAX);

// `value` rounded to 15 significant digits with the fewest digits that show
// it, in fixed notation: what a value written over a text that is no number
// becomes.
std::string fewest_digits(double value);

// The decimals that show `value` rounded to 15 significant digits: 1 for 82.5.
int decimals_shown(double value);

}  // namespace kelvane
