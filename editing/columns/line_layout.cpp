// Reading a line's layout piece by piece: item runs are skipped whole, gaps
// are looked at byte by byte, their blanks only counted.
#include "line_layout.h"

#include <algorithm>
#include <string_view>

namespace kelvane {

namespace {

class LayoutReader {
 public:
  LayoutReader(const std::set<std::int64_t>& wanted, const ItemBytes& item_bytes,
               std::size_t limit)
      : wanted_(wanted), item_bytes_(item_bytes), limit_(limit) {}

  LineLayout read(LineReader& in) {
    std::string_view piece;
    while (in.read_line_piece(piece)) {
      for (std::size_t pos = 0; pos < piece.size();) pos = step(piece, pos);
    }
    in_item_ = false;
    close_gap(true);
    return std::move(layout_);
  }

 private:
  bool wanted(std::int64_t item) const { return wanted_.count(item) != 0; }

  std::size_t step(std::string_view piece, std::size_t pos) {
    if (in_item_) {
      const std::size_t end = item_bytes_.next_change(piece, pos, true);
      if (wanted(counted())) keep(piece.substr(pos, end - pos));
      in_item_ = end == piece.size();
      return end;
    }
    const char byte = piece[pos];
    if (item_bytes_.is_member(byte)) {
      close_gap(false);
      ++layout_.items.counted;
      in_item_ = true;
      return pos;
    }
    if (byte == ' ') {
      ++pending_;
    } else {
      if (!gap_.middle) gap_.blanks.lead = pending_;
      gap_.middle = true;
      pending_ = 0;
    }
    return pos + 1;
  }

  std::int64_t counted() const { return layout_.items.counted; }

  void keep(std::string_view bytes) {
    ItemExcerpt& excerpt = layout_.items.excerpts[counted()];
    const std::size_t room = limit_ - std::min(limit_, excerpt.bytes.size());
    excerpt.bytes.append(bytes.substr(0, room));
    if (bytes.size() > room) excerpt.cut = true;
    layout_.widths[counted()] += static_cast<std::int64_t>(bytes.size());
  }

  // Gap n lies after item n: it is wanted beside wanted item n or n + 1.
  void close_gap(bool last) {
    (gap_.middle ? gap_.blanks.trail : gap_.blanks.lead) = pending_;
    gap_.last = last;
    if (wanted(counted()) || wanted(counted() + 1)) layout_.gaps[counted()] = gap_;
    gap_ = GapFacts{};
    pending_ = 0;
  }

  const std::set<std::int64_t>& wanted_;
  const ItemBytes& item_bytes_;
  const std::size_t limit_;
  LineLayout layout_;
  bool in_item_ = false;
  GapFacts gap_;
  std::int64_t pending_ = 0;  // blanks since the gap's start or its last other byte
};

}  // namespace

LineLayout read_line_layout(LineReader& in, const std::set<std::int64_t>& wanted,
                            const ItemBytes& item_bytes, std::size_t limit) {
  return LayoutReader(wanted, item_bytes, limit).read(in);
}

}  // namespace kelvane
