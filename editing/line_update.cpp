// Replacing the n-th item of a line: items are maximal runs of set members,
// counted from 1 in the order in which they begin.
#include "line_update.h"

#include <cstddef>

namespace kelvane {

std::optional<std::u16string> line_update(std::u16string_view s, std::int32_t subnum,
                                          std::u16string_view subcnt, charset aelm) {
  // 64 bits: a line has no length limit, so its item count may pass 2^31.
  std::int64_t items = 0;
  std::size_t pos = 0;
  while (pos < s.size()) {
    if (!is_member(aelm, s[pos])) {
      ++pos;
      continue;
    }
    const std::size_t begin = pos;
    while (pos < s.size() && is_member(aelm, s[pos])) ++pos;
    if (++items == subnum) {
      std::u16string result(s.substr(0, begin));
      result += subcnt;
      result += s.substr(pos);
      return result;
    }
  }
  return std::nullopt;
}

}  // namespace kelvane
