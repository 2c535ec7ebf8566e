// Reading one line for keyed rows. Quoted text runs to the same quote again
// or the line's end; the comment starts at the first '!', '#' or ';' outside
// quoted text.
#include "key_line.h"

#include <algorithm>

namespace kelvane {

void KeyLine::read(std::string_view text) {
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  text_ = text;
  numbers_found_ = false;
  find_hidden();
  find_first_name();
}

void KeyLine::find_hidden() {
  hidden_.assign(text_.size(), 0);
  equals_.clear();
  comment_ = text_.size();
  first_text_ = kNone;
  char quote = 0;
  for (std::size_t pos = 0; pos < text_.size(); ++pos) {
    const char c = text_[pos];
    if (quote != 0) {
      hidden_[pos] = 1;
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
      hidden_[pos] = 1;
    } else if (c == '!' || c == '#' || c == ';') {
      comment_ = pos;
      std::fill(hidden_.begin() + static_cast<std::ptrdiff_t>(pos), hidden_.end(), 1);
      return;
    } else if (c == '=') {
      equals_.push_back(pos);
    }
    if (first_text_ == kNone && hidden_[pos] == 0 && !is_blank(c)) first_text_ = pos;
  }
}

void KeyLine::find_first_name() {
  first_name_ = kNone;
  for (std::size_t pos = 0; pos < comment_; ++pos) {
    const char c = text_[pos];
    if (hidden_[pos] != 0 || !(is_ascii_letter(c) || c == '_')) continue;
    if (pos == 0 || !is_name_char(text_[pos - 1])) {
      first_name_ = pos;
      return;
    }
  }
}

const std::vector<NumberSpan>& KeyLine::numbers() {
  if (numbers_found_) return numbers_;
  numbers_.clear();
  for (std::size_t pos = 0; pos < text_.size();) {
    const std::size_t begin = item_bytes_.next_change(text_, pos, false);
    if (begin == text_.size()) break;
    pos = item_bytes_.next_change(text_, begin, true);
    numbers_.push_back({begin, pos, hidden_[begin] != 0});
  }
  numbers_found_ = true;
  return numbers_;
}

std::size_t KeyLine::skip_blanks(std::size_t pos) const {
  while (pos < comment_ && is_blank(text_[pos])) ++pos;
  return pos;
}

std::size_t KeyLine::closing_paren(std::size_t open) const {
  int depth = 0;
  for (std::size_t pos = open; pos < comment_; ++pos) {
    if (hidden_[pos] != 0) continue;
    if (text_[pos] == '(') ++depth;
    if (text_[pos] == ')' && --depth == 0) return pos;
  }
  return kNone;
}

std::size_t KeyLine::name_before(std::size_t equals) const {
  std::size_t pos = equals;
  while (pos > 0 && is_blank(text_[pos - 1])) --pos;
  if (pos > 0 && text_[pos - 1] == ')') {
    int depth = 0;
    while (pos > 0) {
      const char c = text_[--pos];
      if (c == ')') ++depth;
      if (c == '(' && --depth == 0) break;
    }
    if (depth != 0) return equals;
    while (pos > 0 && is_blank(text_[pos - 1])) --pos;
  }
  const std::size_t name_end = pos;
  while (pos > 0 && is_name_char(text_[pos - 1])) --pos;
  return pos == name_end ? equals : pos;
}

std::size_t KeyLine::name_end(std::size_t pos) const {
  while (pos < comment_ && is_name_char(text_[pos])) ++pos;
  return pos;
}

}  // namespace kelvane
