// Spreadsheets keep numbers as doubles and show them through 15 significant
// decimal digits; the text is made from those digits, never through the
// locale, so 1.4 reads "1.4" and 2.675 in "0.00" reads "2.68" as shown.
#include "sheet_number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "name_compare.h"

namespace kelvane {
namespace {

// Sorts format codes into the few kinds whose text can be worked out, and writes numbers in those
// kinds. excel_number_format parses a code, and excel_builtin_format reaches it through an id.
// number_text takes the parsed format, turns the double into a Decimal, rounds its digit string
// and lays it out as fixed or scientific text. General skips the separate rounding and looks for
// the shortest digits instead. Nothing is kept between calls.
constexpr int kMostSignificant = 15;
constexpr int kLeastFixedExponent = -7;  // General shows 1E-7 as 0.0000001
constexpr int kMostFixedExponent = 14;   // and 1E+15 as 1E+15

// A number as decimal digits: value = 0.digits x 10^point, the sign apart.
struct Decimal {
  bool negative = false;
  std::string digits;  // no leading zero; empty for zero
  // 1.4 is digits "14" with point 1, and 0.05 is digits "5" with point -1.
  int point = 0;

  // Positions before or after the stored digits read as '0', so the layout code can pad on both
  // sides without checking lengths.
  char digit_at(int i) const { return i >= 0 && i < static_cast<int>(digits.size()) ? digits[i] : '0'; }
};

Decimal decimal_of(double value, int significant) {
  Decimal decimal;
  // Negative zero gets no sign here.
  decimal.negative = std::signbit(value) && value != 0;
  if (value == 0) return decimal;
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific,
                                    significant - 1);
  const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t e = text.find('e');
  for (char c : text.substr(0, e)) {
    if (c != '.') decimal.digits += c;
  }
  // to_chars writes one digit before the point where Decimal has none, hence the + 1: 2.675 comes
  // as 2.67500000000000e+00 and becomes "2675" with point 1.
  decimal.point = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;
  while (!decimal.digits.empty() && decimal.digits.back() == '0') decimal.digits.pop_back();
  return decimal;
}

// Rounds half away from zero to `keep` digits from the first.
void round_to(Decimal& decimal, int keep) {
  if (keep >= static_cast<int>(decimal.digits.size())) return;
  // The rounding place lies at least one position left of the first digit, so the value is below
  // half a unit there and becomes zero: 0.0001 in "0.00" has point -3 and keep -1.
  if (keep < 0) {
    decimal.digits.clear();
    return;
  }
  const bool up = decimal.digits[keep] >= '5';
  decimal.digits.resize(keep);
  if (up) {
    int i = keep - 1;
    while (i >= 0 && decimal.digits[i] == '9') decimal.digits[i--] = '0';
    if (i >= 0) {
      ++decimal.digits[i];
    } else {
      // The carry ran past the first digit, or no digit was kept. 9.999 in "0.00" keeps "999",
      // which turns to "000" and then "1000" with point 2, shown as 10.00; 0.5 in "0" keeps
      // nothing and becomes "1" with point 1.
      decimal.digits.insert(decimal.digits.begin(), '1');
      ++decimal.point;
    }
  }
  while (!decimal.digits.empty() && decimal.digits.back() == '0') decimal.digits.pop_back();
}

// Reads the digits after rounding, so -0.001 in "0.00" shows 0.00 without a minus.
std::string sign_of(const Decimal& decimal) { return decimal.negative && !decimal.digits.empty() ? "-" : ""; }

std::string fixed_text(const Decimal& decimal, int decimals) {
  std::string text = sign_of(decimal);
  if (decimal.point <= 0) text += '0';
  for (int i = 0; i < decimal.point; ++i) text += decimal.digit_at(i);
  if (decimals > 0) text += '.';
  // Starts at a negative index for small numbers, which yields the zeros after the point: 0.05
  // with two decimals reads positions -1 and 0, giving "05".
  for (int i = decimal.point; i < decimal.point + decimals; ++i) text += decimal.digit_at(i);
  return text;
}

std::string scientific_text(const Decimal& decimal, int decimals, int exponent_digits, bool plus) {
  std::string text = sign_of(decimal) + decimal.digit_at(0);
  if (decimals > 0) text += '.';
  for (int i = 1; i <= decimals; ++i) text += decimal.digit_at(i);
  // Zero has point 0, which would otherwise give the exponent -1.
  const int exponent = decimal.digits.empty() ? 0 : decimal.point - 1;
  std::string digits = std::to_string(std::abs(exponent));
  if (static_cast<int>(digits.size()) < exponent_digits) digits.insert(0, exponent_digits - digits.size(), '0');
  return text + "E" + (exponent < 0 ? "-" : plus ? "+" : "") + digits;
}

// The fewest significant digits, up to 15, that read back as the value.
Decimal shortest_decimal(double value) {
  // Tries 1 to 14 digits and stops at the first that gives the same double. The 15-digit result
  // below is taken even if it does not read back: 0.1 + 0.2 ends there and shows 0.3.
  for (int significant = 1; significant < kMostSignificant; ++significant) {
    Decimal decimal = decimal_of(value, significant);
    const std::string text = (decimal.negative ? "-0." : "0.") + (decimal.digits.empty() ? "0" : decimal.digits) +
                             "e" + std::to_string(decimal.point);
    if (std::strtod(text.c_str(), nullptr) == value) return decimal;
  }
  return decimal_of(value, kMostSignificant);
}

std::string general_text(double value) {
  const Decimal decimal = shortest_decimal(value);
  const int exponent = decimal.point - 1;
  if (decimal.digits.empty() || (exponent >= kLeastFixedExponent && exponent <= kMostFixedExponent)) {
    // The decimals are the digits left of none: 1E-7 has one digit and point -6, so 7 decimals.
    // 7000 has one digit and point 4, and max turns the -3 into 0.
    return fixed_text(decimal, std::max(0, static_cast<int>(decimal.digits.size()) - decimal.point));
  }
  return scientific_text(decimal, static_cast<int>(decimal.digits.size()) - 1, 2, true);
}

// Splits at ';' outside quotes.
std::vector<std::string_view> sections_of(std::string_view code) {
  std::vector<std::string_view> sections;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (code[i] == '"') quoted = !quoted;
    if (code[i] == ';' && !quoted) {
      sections.push_back(code.substr(start, i - start));
      start = i + 1;
    }
  }
  sections.push_back(code.substr(start));
  return sections;
}

std::size_t count_of(std::string_view text, char c) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), c)); }

// One section: [#,]* then one 0 (more would show leading zeros), then
// optionally .0+, then optionally E+0+ or E-0+ (not after a grouping, which
// makes it engineering notation).
NumberFormat plain_section(std::string_view section, NumberFormat format) {
  // The format comes in as kOther, so each early return below refuses the section just by handing
  // it back unchanged.
  std::size_t at = 0;
  while (at < section.size() && (section[at] == '#' || section[at] == ',')) ++at;
  const bool grouped = at > 0;
  if (at == section.size() || section[at] != '0') return format;
  ++at;
  int decimals = 0;
  if (at < section.size() && section[at] == '.') {
    const std::size_t first = ++at;
    while (at < section.size() && section[at] == '0') ++at;
    decimals = static_cast<int>(at - first);
    if (decimals == 0) return format;
  }
  if (at == section.size()) {
    format.kind = NumberFormat::Kind::kFixed;
    format.decimals = decimals;
    return format;
  }
  // The length test comes first, so that the sign after the E is read only where it exists.
  if (grouped || at + 2 > section.size() || (section[at] != 'E' && section[at] != 'e') ||
      (section[at + 1] != '+' && section[at + 1] != '-')) {
    return format;
  }
  const std::string_view exponent = section.substr(at + 2);
  if (exponent.empty() || count_of(exponent, '0') != exponent.size()) return format;
  format.kind = NumberFormat::Kind::kScientific;
  format.decimals = decimals;
  format.exponent_digits = static_cast<int>(exponent.size());
  format.exponent_plus = section[at + 1] == '+';
  return format;
}

}  // namespace

NumberFormat excel_number_format(std::string_view code) {
  NumberFormat format;
  format.code = std::string(code);
  // "@" is the text format: a number in it shows as in General.
  if (same_name(code, "General") || code == "@") return format;
  // Set before parsing, so that a code stays kOther unless plain_section recognises all of it.
  format.kind = NumberFormat::Kind::kOther;
  const std::vector<std::string_view> sections = sections_of(code);
  if (sections.size() > 2) return format;
  if (sections.size() == 2) {
    const std::string_view negative = sections[1];
    // The second section must be the first with a minus before it. "0.00;(0.00)" fails, because
    // the number would be shown in a way number_text does not write.
    if (!negative.starts_with('-') || negative.substr(1) != sections[0]) return format;
  }
  return plain_section(sections[0], format);
}

NumberFormat excel_builtin_format(int id) {
  switch (id) {
    case 0: return excel_number_format("General");
    case 1: return excel_number_format("0");
    case 2: return excel_number_format("0.00");
    case 3: return excel_number_format("#,##0");
    case 4: return excel_number_format("#,##0.00");
    case 11: return excel_number_format("0.00E+00");
    case 49: return excel_number_format("@");
    default: break;
  }
  NumberFormat format;
  format.kind = NumberFormat::Kind::kOther;
  // Excel's own names for the others: dates and times (14-22, 45-47),
  // percent (9, 10), fractions (12, 13), currency and accounting (5-8,
  // 37-44), engineering (48).
  format.code = (id >= 14 && id <= 22) || (id >= 45 && id <= 47) ? "built-in date or time format " + std::to_string(id)
                : id == 9 || id == 10                              ? "built-in percent format " + std::to_string(id)
                : id == 12 || id == 13                             ? "built-in fraction format " + std::to_string(id)
                                                                   : "built-in format " + std::to_string(id);
  return format;
}

std::string number_text(double value, const NumberFormat& format) {
  // As spreadsheet programs name them; no format shows them otherwise.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  switch (format.kind) {
    case NumberFormat::Kind::kFixed: {
      Decimal decimal = decimal_of(value, kMostSignificant);
      // Digits before the point plus the decimals are kept. 2.675 is stored slightly below that
      // value, but its 15 digits are "2675", so keeping 3 drops a 5 and gives 2.68.
      round_to(decimal, decimal.point + format.decimals);
      return fixed_text(decimal, format.decimals);
    }
    case NumberFormat::Kind::kScientific: {
      Decimal decimal = decimal_of(value, kMostSignificant);
      // One digit stands before the point: 9.996 with two decimals keeps 3, carries to "1" with
      // point 2, and shows 1.00E+01.
      round_to(decimal, 1 + format.decimals);
      return scientific_text(decimal, format.decimals, format.exponent_digits, format.exponent_plus);
    }
    // kOther also ends here and reads as General, so a caller that must refuse such a format has
    // to test the kind first.
    default:
      return general_text(value);
  }
}

}  // namespace kelvane
