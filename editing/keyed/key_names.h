// The names a scope holds, kept to suggest the closest one when a keyed
// row's key is not there: each line's first name and the names before its
// '=', each name once, in the order the file first shows them.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "key_line.h"

namespace kelvane {

class NameBook {
 public:
  // Adds the names that `line` shows; a section's header or end line shows
  // no first name ("BEGIN", "END" and the section's name are no keys).
  void add_line(const KeyLine& line, bool boundary);
  // The name closest to `key` by edit distance, ASCII case ignored (the
  // first of equals), or empty when the book holds none but the key itself.
  std::string closest(std::string_view key) const;

 private:
  void add(std::string_view name);

  std::deque<std::string> names_;  // as the file spells them, first seen first
  std::deque<std::string> lowers_;
  std::unordered_map<std::string_view, std::size_t> index_;  // views of lowers_
  std::string lower_;
};

// The edit distance of two texts, ASCII case ignored; `limit` or more when
// that is all that matters.
std::size_t edit_distance(std::string_view a, std::string_view b, std::size_t limit);

}  // namespace kelvane
