// Reading one line for keyed rows. Quoted text runs to the same quote again
// or the line's end; the comment starts at the first '!', '#' or ';' outside
// quoted text.
#include "key_line.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvane {

namespace {

// Most lines hold none of the bytes that hide text or stand between keys and
// values, and few letters before their first name: both searches go sixteen
// bytes at a time where the machine allows, since every line of every file
// with keyed rows passes them.
bool is_mark(char c) {
  return c == '\'' || c == '"' || c == '!' || c == '#' || c == ';' || c == '=' || c == '/';
}

bool is_name_start(char c) { return is_ascii_letter(c) || c == '_'; }

#if defined(__SSE2__)
int marks_of(__m128i v) {
  const auto is = [v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  const __m128i hiding = _mm_or_si128(_mm_or_si128(is('\''), is('"')), _mm_or_si128(is('!'), is('#')));
  const __m128i between = _mm_or_si128(_mm_or_si128(is(';'), is('=')), is('/'));
  return _mm_movemask_epi8(_mm_or_si128(hiding, between));
}

// An ASCII letter, in either case, or '_': (c | 0x20) - 'a' below 26 as an
// unsigned byte, tested as a signed one.
int name_starts_of(__m128i v) {
  const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
  const __m128i shifted = _mm_add_epi8(lower, _mm_set1_epi8(static_cast<char>(0x80 - 'a')));
  const __m128i letter = _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(0x80 + 26)));
  return _mm_movemask_epi8(_mm_or_si128(letter, _mm_cmpeq_epi8(v, _mm_set1_epi8('_'))));
}
#endif

// The first byte from `pos` on, before `end`, that `test` takes; `end` if none.
template <typename Test, typename Mask>
std::size_t find_byte(std::string_view text, std::size_t pos, std::size_t end, Test test, [[maybe_unused]] Mask mask) {
#if defined(__SSE2__)
  for (; pos + 16 <= end; pos += 16) {
    const int bits = mask(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos)));
    if (bits != 0) return pos + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(bits)));
  }
#endif
  while (pos < end && !test(text[pos])) ++pos;
  return pos;
}

std::size_t find_mark(std::string_view text, std::size_t pos) {
#if defined(__SSE2__)
  return find_byte(text, pos, text.size(), is_mark, marks_of);
#else
  return find_byte(text, pos, text.size(), is_mark, 0);
#endif
}

std::size_t find_name_start(std::string_view text, std::size_t pos, std::size_t end) {
#if defined(__SSE2__)
  return find_byte(text, pos, end, is_name_start, name_starts_of);
#else
  return find_byte(text, pos, end, is_name_start, 0);
#endif
}

// The bytes that find_first looks for: by sixteen in `bits`, one by one in
// `test`.
struct MarksOrNameStarts {
#if defined(__SSE2__)
  static int bits(__m128i v) {
    const auto is = [v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    const __m128i hiding = _mm_or_si128(_mm_or_si128(is('\''), is('"')), _mm_or_si128(is('!'), is('#')));
    const __m128i between = _mm_or_si128(_mm_or_si128(is(';'), is('=')), is('/'));
    return _mm_movemask_epi8(_mm_or_si128(hiding, between)) | name_starts_of(v);
  }
#endif
  static bool test(char c) { return is_mark(c) || is_name_start(c); }
};

struct EqualsOrSlashes {
#if defined(__SSE2__)
  static int bits(__m128i v) {
    return _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('=')), _mm_cmpeq_epi8(v, _mm_set1_epi8('/'))));
  }
#endif
  static bool test(char c) { return c == '=' || c == '/'; }
};

// The first byte from `pos` on that `Wanted` looks for; the text's size
// where none.
template <typename Wanted>
std::size_t find_first(std::string_view text, std::size_t pos) {
#if defined(__SSE2__)
  const auto bits_at = [text](std::size_t at) {
    return static_cast<unsigned>(Wanted::bits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at))));
  };
  for (; pos + 16 <= text.size(); pos += 16)
    if (const unsigned bits = bits_at(pos); bits != 0) return pos + static_cast<std::size_t>(__builtin_ctz(bits));
  // The last few bytes within the sixteen that end the text.
  if (pos < text.size() && text.size() >= 16) {
    const unsigned bits = bits_at(text.size() - 16) >> (pos + 16 - text.size());
    return bits == 0 ? text.size() : pos + static_cast<std::size_t>(__builtin_ctz(bits));
  }
#endif
  while (pos < text.size() && !Wanted::test(text[pos])) ++pos;
  return pos;
}

}  // namespace

std::size_t find_mark_or_name_start(std::string_view text, std::size_t pos) {
  return find_first<MarksOrNameStarts>(text, pos);
}

std::size_t find_equals_or_slash(std::string_view text, std::size_t pos) { return find_first<EqualsOrSlashes>(text, pos); }

void KeyLine::read(std::string_view text) {
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  text_ = text;
  numbers_found_ = false;
  find_marks();
  find_first_text();
  find_first_name();
}

void KeyLine::find_marks() {
  equals_.clear();
  slashes_.clear();
  quotes_.clear();
  comment_ = text_.size();
  for (std::size_t pos = find_mark(text_, 0); pos < text_.size(); pos = find_mark(text_, pos + 1)) {
    const char c = text_[pos];
    if (c == '=') {
      equals_.push_back(pos);
    } else if (c == '/') {
      slashes_.push_back(pos);
    } else if (c == '\'' || c == '"') {
      const void* close = std::memchr(text_.data() + pos + 1, c, text_.size() - pos - 1);
      const std::size_t end = close == nullptr ? text_.size() : static_cast<const char*>(close) - text_.data() + 1;
      quotes_.emplace_back(pos, end);
      pos = end - 1;
    } else {
      comment_ = pos;
      return;
    }
  }
}

bool KeyLine::quoted(std::size_t pos) const {
  for (const auto& [begin, end] : quotes_) {
    if (pos < begin) return false;
    if (pos < end) return true;
  }
  return false;
}

void KeyLine::find_first_text() {
  first_text_ = kNone;
  std::size_t pos = 0;
  for (const auto& [begin, end] : quotes_) {
    while (pos < begin && is_blank(text_[pos])) ++pos;
    if (pos < begin) break;
    pos = end;
  }
  while (pos < comment_ && is_blank(text_[pos])) ++pos;
  if (pos < comment_) first_text_ = pos;
}

void KeyLine::find_first_name() {
  first_name_ = kNone;
  std::size_t pos = 0;
  std::size_t quote = 0;  // the next quoted text
  while (pos < comment_) {
    const std::size_t visible_end = quote < quotes_.size() ? quotes_[quote].first : comment_;
    pos = find_name_start(text_, pos, visible_end);
    if (pos == visible_end) {
      if (quote == quotes_.size()) return;
      pos = quotes_[quote++].second;
      continue;
    }
    if (pos == 0 || !is_name_char(text_[pos - 1])) {
      first_name_ = pos;
      return;
    }
    ++pos;
  }
}

const std::vector<NumberSpan>& KeyLine::numbers() {
  if (numbers_found_) return numbers_;
  numbers_.clear();
  for (std::size_t pos = 0; pos < text_.size();) {
    const std::size_t begin = item_bytes_.next_change(text_, pos, false);
    if (begin == text_.size()) break;
    pos = item_bytes_.next_change(text_, begin, true);
    numbers_.push_back({begin, pos, hidden(begin)});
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
    if (hidden(pos)) continue;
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
