// Gathering a scope's names as the lines pass, and finding the closest.
#include "key_names.h"

#include <algorithm>

namespace kelvane {

namespace {

// The name that starts at the first name: a run of name words up to the
// line's first '=' ("Plan Title" in "Plan Title=Plan 01"), else its name
// characters alone.
std::string_view first_name_of(const KeyLine& line) {
  // The caller has checked that a first name exists: kNone as `begin` would make the substr throw.
  const std::size_t begin = line.first_name();
  const std::size_t word_end = line.name_end(begin);
  const std::string_view text = line.text();
  // A namelist group's name is no key's first word.
  if (begin > 0 && (text[begin - 1] == '&' || text[begin - 1] == '$')) return text.substr(begin, word_end - begin);
  for (const std::size_t equals : line.equals()) {
    if (equals < word_end) continue;
    std::size_t end = equals;
    while (end > word_end && is_blank(text[end - 1])) --end;
    // Other punctuation before the '=' means separate items: "ITER, TOL = 5" yields "ITER" here,
    // and "TOL" comes from the loop in add_line.
    for (std::size_t pos = word_end; pos < end; ++pos)
      if (!is_name_char(text[pos]) && !is_blank(text[pos])) return text.substr(begin, word_end - begin);
    return text.substr(begin, end - begin);
  }
  return text.substr(begin, word_end - begin);
}

}  // namespace

void NameBook::add_line(const KeyLine& line, bool boundary) {
  if (!boundary && line.first_name() != KeyLine::kNone) add(first_name_of(line));
  // Runs for boundary lines too, so "&RUN N=5" still gives "N".
  for (const std::size_t equals : line.equals()) {
    const std::size_t begin = line.name_before(equals);
    if (begin == equals) continue;
    std::size_t end = equals;
    while (end > begin && is_blank(line.text()[end - 1])) --end;
    add(line.text().substr(begin, end - begin));
  }
}

void NameBook::add(std::string_view name) {
  lower_.assign(name);
  for (char& c : lower_) c = ascii_lower(c);
  if (index_.find(lower_) != index_.end()) return;
  names_.emplace_back(name);
  // The index's keys are views of these strings, so they must view the stored copy, not lower_,
  // which the next call overwrites. A deque's push_back leaves its elements in place; a vector's
  // growth would leave the views dangling.
  lowers_.push_back(lower_);
  index_.emplace(lowers_.back(), names_.size() - 1);
}

std::string NameBook::closest(std::string_view key) const {
  std::string lower(key);
  for (char& c : lower) c = ascii_lower(c);
  std::size_t best = static_cast<std::size_t>(-1);
  std::size_t found = names_.size();
  for (std::size_t i = 0; i < lowers_.size(); ++i) {
    // With the best so far as the limit, a hopeless name is given up early and comes back as at
    // least `best`, which the next line drops. Equal distances drop too, so the first seen wins.
    const std::size_t distance = edit_distance(lower, lowers_[i], best);
    if (distance == 0 || distance >= best) continue;
    best = distance;
    found = i;
  }
  return found == names_.size() ? std::string() : names_[found];
}

std::size_t edit_distance(std::string_view a, std::string_view b, std::size_t limit) {
  // Each extra byte costs one insertion, so the lengths' difference is a lower bound: 2 against 8
  // bytes is at least 6.
  const std::size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  if (gap >= limit) return limit;
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    std::size_t row_best = row[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Still the previous row's value, needed as the next column's diagonal once row[j] is
      // overwritten.
      const std::size_t above = row[j];
      const std::size_t change = diagonal + (ascii_lower(a[i - 1]) == ascii_lower(b[j - 1]) ? 0 : 1);
      row[j] = std::min({change, above + 1, row[j - 1] + 1});
      diagonal = above;
      row_best = std::min(row_best, row[j]);
    }
    // A row's minimum never falls in later rows, so the result cannot drop below the limit again.
    if (row_best >= limit) return limit;
  }
  return row[b.size()];
}

}  // namespace kelvane
