// One line of a parameter file as a keyed row reads it: which bytes are
// hidden (quoted text and the comment), where its first name and its '='
// stand, and its numbers by the item rule, counted over the whole line.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "item_stream.h"

namespace kelvane {

inline bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_name_char(char c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == '_' || c == '%'; }
// A CR that a line end left behind is a blank like any other.
inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The first byte from `pos` on that hides text or stands between a key and
// its value (' " ! # ; = /), or that may start a name (an ASCII letter or
// '_'); the text's size where none does. Sixteen bytes at a time where the
// machine allows: every line of a file with keyed rows is looked at so.
std::size_t find_mark_or_name_start(std::string_view text, std::size_t pos);
// The first '=' or '/' from `pos` on, alike.
std::size_t find_equals_or_slash(std::string_view text, std::size_t pos);

// A number of the item rule: a maximal run of the item set's bytes.
struct NumberSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool hidden = false;  // in quoted text or the comment
};

class KeyLine {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  explicit KeyLine(const ItemBytes& item_bytes) : item_bytes_(item_bytes) {}

  // Reads the next line; the buffers are kept, so lines cost no allocation
  // once the longest has been seen.
  void read(std::string_view text);

  std::string_view text() const { return text_; }
  bool hidden(std::size_t pos) const { return pos >= comment_ || (!quotes_.empty() && quoted(pos)); }
  // Where the comment begins, or the line's length: nothing from here on is
  // visible.
  std::size_t comment() const { return comment_; }
  // The first visible ASCII letter or '_' with no name character before it.
  std::size_t first_name() const { return first_name_; }
  // The first visible byte that is not a blank.
  std::size_t first_text() const { return first_text_; }
  // The visible '=' of the line, in order.
  const std::vector<std::size_t>& equals() const { return equals_; }
  // The visible '/' of the line, in order.
  const std::vector<std::size_t>& slashes() const { return slashes_; }
  // Every number of the line in order, hidden ones too: the ordinary item n
  // is numbers()[n - 1]. Found when first asked for.
  const std::vector<NumberSpan>& numbers();

  // Past the blanks from `pos` on, up to the comment.
  std::size_t skip_blanks(std::size_t pos) const;
  // The ')' that closes the '(' at `open`, or kNone.
  std::size_t closing_paren(std::size_t open) const;
  // Where the name before the '=' at `equals` begins (an array's element
  // such as "x(1, 2)" whole), or `equals` when no name stands there.
  std::size_t name_before(std::size_t equals) const;
  // Where the run of name characters from `pos` ends.
  std::size_t name_end(std::size_t pos) const;

 private:
  void find_marks();
  void find_first_text();
  void find_first_name();
  bool quoted(std::size_t pos) const;

  const ItemBytes& item_bytes_;
  std::string_view text_;
  // The quoted texts before the comment, [begin, end) with both quotes.
  std::vector<std::pair<std::size_t, std::size_t>> quotes_;
  std::size_t comment_ = 0;
  std::size_t first_name_ = kNone;
  std::size_t first_text_ = kNone;
  std::vector<std::size_t> equals_;
  std::vector<std::size_t> slashes_;
  std::vector<NumberSpan> numbers_;
  bool numbers_found_ = false;
};

}  // namespace kelvane
