// How a spreadsheet's number cell shows its number, for the formats a
// change table uses: General, fixed decimals (with or without grouping) and
// scientific. Every other format (dates, times, percent, currency,
// fractions, text around the number) is told apart, so that its cell can be
// refused rather than read as something the sheet does not show.
#pragma once

#include <string>
#include <string_view>

namespace kelvane {

struct NumberFormat {
  enum class Kind { kGeneral, kFixed, kScientific, kOther };
  Kind kind = Kind::kGeneral;
  int decimals = 0;         // kFixed, kScientific: digits after the point
  int exponent_digits = 2;  // kScientific: the exponent's least digits
  bool exponent_plus = true;  // kScientific: "E+" shows a "+" before a positive exponent
  std::string code;         // as the file spells it, for messages
};

// An Excel format code: "General", "0", "0.00", "#,##0.00", "0.00E+00"; a
// second section may only put a minus sign before the first ("0.00;-0.00").
NumberFormat excel_number_format(std::string_view code);

// The formats Excel numbers without writing their code (numFmtId 0-49).
NumberFormat excel_builtin_format(int id);

// The text a number shows in a format that is not kOther. General gives the
// fewest digits (at most 15 significant) that read back as `value`, in
// fixed notation from 1E-7 to below 1E+15 and as "1.5E+20" beyond; the
// others round half away from zero, after rounding to 15 significant digits,
// as Excel shows them.
std::string number_text(double value, const NumberFormat& format);

}  // namespace kelvane
