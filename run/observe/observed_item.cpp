// Reading one number at an item of an output line.
#include "observed_item.h"

#include <algorithm>

#include "name_compare.h"
#include "number_text.h"

namespace kelvane {
namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// What may stand beside a field of stars: a blank, a separator, the line's edge.
bool is_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '|'; }

bool is_not_a_number_word(std::string_view word) {
  return same_name(word, "nan") || same_name(word, "inf") || same_name(word, "infinity");
}

// A word of letters standing alone: no letter or digit glued to either end.
bool stands_alone(std::string_view line, ByteSpan span) {
  const bool before = span.begin > 0 && (is_letter(line[span.begin - 1]) || is_digit(line[span.begin - 1]) ||
                                         line[span.begin - 1] == '.');
  const bool after = span.end < line.size() && (is_digit(line[span.end]) || line[span.end] == '.');
  return !before && !after;
}

// The spans the item rule does not see: fields of stars and NaN/Inf words,
// the latter with a sign glued before them.
std::vector<ByteSpan> unreadable_spans(std::string_view line) {
  std::vector<ByteSpan> spans;
  for (std::size_t pos = 0; pos < line.size();) {
    const char c = line[pos];
    if (c != '*' && !is_letter(c)) {
      ++pos;
      continue;
    }
    const std::size_t begin = pos;
    const bool stars = c == '*';
    while (pos < line.size() && (stars ? line[pos] == '*' : is_letter(line[pos]))) ++pos;
    ByteSpan span{begin, pos};
    if (stars) {
      if ((begin == 0 || is_separator(line[begin - 1])) && (pos == line.size() || is_separator(line[pos])))
        spans.push_back(span);
      continue;
    }
    if (begin > 0 && (line[begin - 1] == '-' || line[begin - 1] == '+')) --span.begin;
    if (is_not_a_number_word(line.substr(begin, pos - begin)) && stands_alone(line, {span.begin, pos}))
      spans.push_back(span);
  }
  return spans;
}

bool overlaps(ByteSpan a, ByteSpan b) { return a.begin < b.end && b.begin < a.end; }

// One number: a sign, digits with at most one point (one digit at least),
// and an exponent where there is one.
bool is_one_number(std::string_view text) {
  std::size_t pos = 0;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  std::size_t digits = 0;
  bool point = false;
  for (; pos < text.size(); ++pos) {
    if (is_digit(text[pos])) {
      ++digits;
    } else if (text[pos] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  if (pos == text.size()) return true;
  if (!is_exponent_letter(text[pos++])) return false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  if (pos == text.size()) return false;
  return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(pos), text.end(), is_digit);
}

// An exponent letter with a sign or digit after it that the number did not
// take: fields that touch (`4.5E+01-1.2E-02`), a broken exponent. The
// number is not read as the part before it.
bool untaken_exponent(std::string_view line, std::size_t end) {
  return end + 1 < line.size() && is_exponent_letter(line[end]) &&
         (is_digit(line[end + 1]) || line[end + 1] == '+' || line[end + 1] == '-');
}

// From `begin` up to the next blank or separator, for a message.
std::string_view field_from(std::string_view line, std::size_t begin) {
  std::size_t end = begin;
  while (end < line.size() && !is_separator(line[end])) ++end;
  return line.substr(begin, end - begin);
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string unreadable_problem(std::string_view text) {
  if (text.front() == '*') return quoted(text) + " is a Fortran overflow, not a number";
  return quoted(text) + " is not a number";
}

}  // namespace

std::vector<ByteSpan> observed_items_of(std::string_view line) {
  const std::vector<ByteSpan> unreadable = unreadable_spans(line);
  std::vector<ByteSpan> items;
  for (const ByteSpan& item : items_of(line)) {
    // The sign of a word (`-Inf`) is the word's.
    const bool in_word = std::any_of(unreadable.begin(), unreadable.end(),
                                     [&](const ByteSpan& word) { return overlaps(item, word); });
    if (!in_word) items.push_back(item);
  }
  items.insert(items.end(), unreadable.begin(), unreadable.end());
  std::sort(items.begin(), items.end(), [](const ByteSpan& a, const ByteSpan& b) { return a.begin < b.begin; });
  return items;
}

ObservedValue observed_value(std::string_view line, std::int64_t item) {
  const std::vector<ByteSpan> items = observed_items_of(line);
  if (item < 1 || item > static_cast<std::int64_t>(items.size()))
    return ObservedProblem{"the line has " + std::to_string(items.size()) + " items"};
  const ByteSpan span = items[static_cast<std::size_t>(item - 1)];
  const std::string_view item_text = text_of(line, span);
  if (item_text.front() == '*' || is_letter(item_text.back())) return ObservedProblem{unreadable_problem(item_text)};
  if (is_exponent_item(line, items, item)) {
    const NumberAt number = *number_at(line, items, item - 1);
    return ObservedProblem{"the exponent of " + quoted(text_of(line, number.whole)) + " (item " +
                           std::to_string(item - 1) + "), not a number of its own"};
  }
  const NumberAt number = *number_at(line, items, item);
  if (untaken_exponent(line, number.whole.end))
    return ObservedProblem{quoted(field_from(line, number.whole.begin)) + " is not one number"};
  const std::string_view whole = text_of(line, number.whole);
  if (!is_one_number(whole)) return ObservedProblem{quoted(whole) + " is not one number"};
  return ObservedNumber{std::string(whole), span};
}

std::int64_t observed_item_of_rule_item(std::string_view line, std::int64_t item) {
  const std::vector<ByteSpan> rule_items = items_of(line);
  if (item < 1 || item > static_cast<std::int64_t>(rule_items.size())) return item;
  const ByteSpan wanted = rule_items[static_cast<std::size_t>(item - 1)];
  const std::vector<ByteSpan> items = observed_items_of(line);
  for (std::size_t i = 0; i < items.size(); ++i)
    if (overlaps(items[i], wanted)) return static_cast<std::int64_t>(i) + 1;
  return item;
}

std::string with_e_exponent(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == 'D') c = 'E';
    if (c == 'd') c = 'e';
  }
  return out;
}

}  // namespace kelvane
