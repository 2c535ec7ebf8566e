// Telling one number in a splitting notation from several values, and
// rewriting it with a decimal point and no exponent. The number is rewritten
// as text, digit by digit, so that it keeps exactly the digits the table
// gives (no rounding through a double).
#include "split_number_check.h"

#include <algorithm>
#include <cstdint>

#include "charset.h"
#include "line_state.h"
#include "number_text.h"
#include "trimmed_text.h"
#include "utf.h"

namespace kelvane {
namespace {

// A longer suggestion would be more confusing than helpful (1e300).
constexpr std::size_t kLongestPlain = 40;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of digits from `text` at `pos`.
std::string digits_at(std::string_view text, std::size_t& pos) {
  const std::size_t begin = pos;
  while (pos < text.size() && is_digit(text[pos])) ++pos;
  return std::string(text.substr(begin, pos - begin));
}

// The parts of a number: sign, the digits with the separator taken out, how
// many of them stand before it, the exponent.
struct NumberParts {
  bool negative = false;
  std::string digits;
  std::int64_t point = 0;
  std::int64_t exponent = 0;
  bool has_exponent = false;
  bool comma = false;
};

std::optional<NumberParts> parse_number(std::string_view text) {
  NumberParts parts;
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) parts.negative = text[pos++] == '-';
  parts.digits = digits_at(text, pos);
  parts.point = static_cast<std::int64_t>(parts.digits.size());
  if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
    parts.comma = text[pos++] == ',';
    parts.digits += digits_at(text, pos);
  }
  if (parts.digits.empty()) return std::nullopt;
  if (pos < text.size() && is_exponent_letter(text[pos])) {
    ++pos;
    const bool minus = pos < text.size() && text[pos] == '-';
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    const std::string exponent = digits_at(text, pos);
    // Beyond 9 digits no suggestion could be shown anyway.
    if (exponent.empty() || exponent.size() > 9) return std::nullopt;
    parts.exponent = std::stoll(exponent) * (minus ? -1 : 1);
    parts.has_exponent = true;
  }
  if (pos != text.size()) return std::nullopt;
  return parts;
}

// The number with a decimal point where the exponent puts it.
std::string plain_number(const NumberParts& parts) {
  const std::int64_t point = parts.point + parts.exponent;
  const auto size = static_cast<std::int64_t>(parts.digits.size());
  if (std::max(point, size) - std::min<std::int64_t>(point, 0) > std::int64_t{kLongestPlain}) return {};
  std::string whole;
  std::string fraction;
  if (point <= 0) {
    fraction = std::string(static_cast<std::size_t>(-point), '0') + parts.digits;
  } else if (point >= size) {
    whole = parts.digits + std::string(static_cast<std::size_t>(point - size), '0');
  } else {
    whole = parts.digits.substr(0, static_cast<std::size_t>(point));
    fraction = parts.digits.substr(static_cast<std::size_t>(point));
  }
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  if (whole.empty()) whole = "0";
  return (parts.negative ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction);
}

std::string how_to_write(const SplitNumber& number) {
  std::string how = "write it";
  if (number.decimal_comma) how += " with a decimal point";
  if (number.decimal_comma && number.exponent) how += " and";
  if (number.exponent) how += " without an exponent";
  return how + (number.plain.empty() ? "" : ", as " + number.plain);
}

std::int32_t line_of(const ChangeRow& row) { return std::max<std::int32_t>(row.line, 1); }

}  // namespace

std::optional<SplitNumber> split_number(std::string_view text) {
  const std::string_view number = trimmed(text);
  const std::optional<NumberParts> parts = parse_number(number);
  if (!parts || (!parts->has_exponent && !parts->comma)) return std::nullopt;
  // 1e5 and 0,75 are two items; "+5" or "1.5" would be one.
  if (count_items(utf8_to_utf16(number), num_chars) < 2) return std::nullopt;
  return SplitNumber{parts->has_exponent, parts->comma, plain_number(*parts)};
}

std::map<std::size_t, std::string> split_number_problems(const FileRows& file) {
  std::map<std::size_t, std::string> problems;
  for (std::size_t i = 0; i < file.rows.size(); ++i) {
    const ChangeRow& row = file.rows[i];
    // A computed number replaces the whole number it stands for, exponent and all.
    if (row.computed().computed) continue;
    const std::optional<SplitNumber> number = split_number(row.cntnt);
    if (!number) continue;
    // Rows run in order of line and item, so a later row of the line names
    // this item again or one after it.
    const auto later = std::find_if(file.rows.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                    file.rows.end(), [&](const ChangeRow& other) {
                                      return line_of(other) == line_of(row) && other.item >= row.item;
                                    });
    if (later == file.rows.end()) continue;
    const std::u16string text = utf8_to_utf16(trimmed(row.cntnt));
    problems[i] = "\"" + row.cntnt + "\" is one number, but the item rule reads it as " +
                  std::to_string(count_items(text, num_chars)) + " items, so the later row for line " +
                  std::to_string(later->line) + " item " + std::to_string(later->item) + " (\"" +
                  later->cntnt + "\") would change part of it or a number after it; " +
                  how_to_write(*number);
  }
  return problems;
}

}  // namespace kelvane
