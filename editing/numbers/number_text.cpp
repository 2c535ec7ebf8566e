// Reading and writing numbers in a file's notation, digit by digit on the
// decimal value, never through printf or the locale.
#include "number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace kelvane {
namespace {

// Compares with the ASCII digits, so neither the locale nor a negative `char` can upset it, as
// they could with std::isdigit.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Returns the position after the run of digits, or `pos` itself where there is none, so that end
// minus start is the count.
std::size_t digits_at(std::string_view text, std::size_t pos) {
  while (pos < text.size() && is_digit(text[pos])) ++pos;
  // May equal `text.size()`; callers test for that before they index.
  return pos;
}

// Strips only spaces and tabs; a line end stays and makes the text no number.
std::string_view without_blanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The parts of a number's text, as positions in it.
struct NumberShape {
  bool plus = false;
  bool negative = false;
  std::size_t mantissa_begin = 0;
  // Zero for ".5", as `decimals` is for "5."; only both at zero is refused.
  std::size_t whole_digits = 0;
  bool point = false;
  std::size_t decimals = 0;
  std::size_t exponent_at = std::string_view::npos;  // the letter
  bool exponent_sign = false;
  std::size_t exponent_digits = 0;
};

// `[+-]digits[.digits][letter[+-]digits]`, with a digit in the mantissa.
std::optional<NumberShape> shape_of(std::string_view text) {
  NumberShape shape;
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    shape.plus = text[pos] == '+';
    shape.negative = text[pos] == '-';
    ++pos;
  }
  shape.mantissa_begin = pos;
  std::size_t end = digits_at(text, pos);
  shape.whole_digits = end - pos;
  pos = end;
  if (pos < text.size() && text[pos] == '.') {
    shape.point = true;
    // Steps over the point first, so the count that follows holds digits only.
    end = digits_at(text, ++pos);
    shape.decimals = end - pos;
    pos = end;
  }
  // Refuses "-" and ".", and also "E5", before an exponent is looked for.
  if (shape.whole_digits + shape.decimals == 0) return std::nullopt;
  if (pos < text.size() && is_exponent_letter(text[pos])) {
    shape.exponent_at = pos++;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
      shape.exponent_sign = true;
      ++pos;
    }
    end = digits_at(text, pos);
    shape.exponent_digits = end - pos;
    if (shape.exponent_digits == 0) return std::nullopt;
    pos = end;
  }
  // Anything left over means more than one number: "1-2" stops at the '-', "1.2.3" at its second
  // point.
  if (pos != text.size()) return std::nullopt;
  return shape;
}

// The double of a text of that shape; D and d read as E.
ValueReading value_of(std::string_view text, const NumberShape& shape) {
  // std::from_chars takes a '-' but no leading '+', so the '+' is cut off and later positions move
  // down by one: in "+1.5D-03" the letter goes from 4 to 3.
  std::string plain(text.substr(shape.plus ? 1 : 0));
  if (shape.exponent_at != std::string_view::npos) plain[shape.exponent_at - (shape.plus ? 1 : 0)] = 'e';
  double value = 0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error == std::errc::result_out_of_range) return {std::nullopt, "is out of range"};
  if (error != std::errc() || end != plain.data() + plain.size()) return {std::nullopt, "is not a number"};
  return {value, {}};
}

// Fills up with zeros but never shortens: 3 in two digits is "03", 101 stays "101".
std::string padded(unsigned value, int digits) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < digits) text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
  return text;
}

// A zero never gets a '-'. With a '+' in the notation it keeps that, so 7 - 7 in the place of "+7"
// is "+0".
std::string sign_text(const Decimal& value, const Notation& notation) {
  if (value.negative && !value.is_zero()) return "-";
  return notation.plus ? "+" : "";
}

WrittenValue write_fixed(const Decimal& exact, const Notation& notation, int max_decimals) {
  if (!notation.point) {
    // 75 x 1.1 is 82.5, which a whole number cannot show, so it is reported and not rounded.
    if (!exact.is_whole()) return {{}, WriteProblem::kNotWhole};
    return {sign_text(exact, notation) + fixed_digits(exact, 0), WriteProblem::kNone};
  }
  // The larger of the file's decimals and the value's own, then the cap: 13.475 under a cap of 2
  // becomes 13.48. Rounding before `fixed_digits` matters, as that function widens to whatever
  // decimals the value still has.
  const int decimals = std::min(std::max(notation.decimals, exact.decimals()), std::max(0, max_decimals));
  const Decimal value = rounded_to_decimals(exact, decimals);
  // `fixed_digits` drops the point at 0 decimals, so it is put back to give "1250.".
  return {sign_text(value, notation) + fixed_digits(value, decimals) + (decimals == 0 ? "." : ""),
          WriteProblem::kNone};
}

std::string exponent_text(int power, const ExponentForm& form) {
  std::string text(1, form.letter);
  if (power < 0) {
    text += '-';
  } else if (form.sign_written) {
    text += '+';
  }
  return text + padded(static_cast<unsigned>(std::abs(power)), form.digits);
}

WrittenValue write_scientific(const Decimal& exact, const Notation& notation, int max_decimals) {
  // Digits before the point: none in 0.ddd, one otherwise.
  const int lead = notation.zero_lead ? 0 : 1;
  // With no digit before the point, 0.ddd needs one after it, or no digit of the value would be
  // written.
  const int least = notation.zero_lead ? 1 : 0;
  const int needed = std::max(0, static_cast<int>(exact.digits.size()) - lead);
  const int decimals = std::max(least, std::min(std::max(notation.decimals, needed), max_decimals));
  const Decimal value = exact.is_zero() ? exact : rounded_to_significant(exact, decimals + lead);
  std::string digits = value.digits;
  // `Decimal` holds no trailing zeros and zero holds no digits, so they are filled in here, before
  // the mantissa is cut out.
  digits.resize(static_cast<std::size_t>(decimals) + static_cast<std::size_t>(lead), '0');
  std::string mantissa = notation.zero_lead ? "0" : digits.substr(0, 1);
  if (notation.point || decimals > 0) mantissa += "." + digits.substr(static_cast<std::size_t>(lead));
  // Taken from the rounded value, since rounding can carry: 9.96E-03 at one decimal becomes digits
  // "1" with point -1, and the power -2 gives 1.0E-02.
  const int power = value.is_zero() ? 0 : value.point - lead;
  return {sign_text(value, notation) + mantissa + exponent_text(power, *notation.exponent), WriteProblem::kNone};
}

}  // namespace

bool is_exponent_letter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

ValueReading read_value(std::string_view text) {
  const std::string_view number = without_blanks(text);
  const std::optional<NumberShape> shape = shape_of(number);
  if (!shape) {
    std::string lower(number);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
    // Skips the signs, so "-inf" is named as not finite too; a text of signs alone is kept whole.
    const std::string_view bare = std::string_view(lower).substr(lower.find_first_not_of("+-") == std::string::npos ? 0 : lower.find_first_not_of("+-"));
    if (bare == "nan" || bare == "inf" || bare == "infinity") return {std::nullopt, "is not finite"};
    return {std::nullopt, "is not a number"};
  }
  return value_of(number, *shape);
}

// Strips no blanks, unlike `read_value`, and gives nothing for a number out of range as well.
std::optional<WrittenNumber> read_written_number(std::string_view text) {
  const std::optional<NumberShape> shape = shape_of(text);
  if (!shape) return std::nullopt;
  const ValueReading reading = value_of(text, *shape);
  if (!reading.value) return std::nullopt;
  WrittenNumber number;
  number.value = *reading.value;
  Notation& notation = number.notation;
  notation.plus = shape->plus;
  notation.point = shape->point;
  notation.decimals = static_cast<int>(shape->decimals);
  if (shape->exponent_at != std::string_view::npos) {
    // Starts behind the sign, so -0.15E+02 counts as 0.ddd just as 0.15E+02 does.
    const std::string_view whole = text.substr(shape->mantissa_begin, shape->whole_digits);
    notation.zero_lead = shape->point && (whole.empty() || whole == "0");
    notation.exponent = ExponentForm{text[shape->exponent_at], shape->exponent_sign,
                                     static_cast<int>(shape->exponent_digits)};
  }
  return number;
}

WrittenValue write_like(double value, const Notation& notation, int max_decimals) {
  // Must come first, as `decimal_of` takes finite values only.
  if (!std::isfinite(value)) return {{}, WriteProblem::kNotFinite};
  const Decimal exact = decimal_of(value);
  return notation.exponent ? write_scientific(exact, notation, max_decimals)
                           : write_fixed(exact, notation, max_decimals);
}

std::string fewest_digits(double value) {
  const Decimal exact = decimal_of(value);
  // Asking for 0 decimals yields as many as the value needs: 82.5 stays "82.5".
  return (exact.negative ? "-" : "") + fixed_digits(exact, 0);
}

int decimals_shown(double value) { return decimal_of(value).decimals(); }

}  // namespace kelvane
