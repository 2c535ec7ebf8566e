// Searching and editing the items of a line piece by piece. An item may run
// across pieces, so the scans carry their state (inside an item or not, the
// item count) from one piece to the next.
#include "item_stream.h"

#include <algorithm>

namespace kelvane {

ItemBytes::ItemBytes(const charset& set, const CodePage& code_page) {
  for (int byte = 0; byte < 256; ++byte)
    members_[byte] = kelvane::is_member(set, code_page.decode(static_cast<unsigned char>(byte)));
}

std::size_t ItemBytes::next_change(std::string_view piece, std::size_t from, bool member) const {
  while (from < piece.size() && is_member(piece[from]) == member) ++from;
  return from;
}

bool copy_edited_line(LineReader& in, LineWriter& out, const ItemReplacements& replacements,
                      const ItemBytes& item_bytes, const TextEncoding& encoding) {
  auto next = replacements.begin();
  std::int64_t item = 0;
  bool in_item = false;
  bool replacing = false;  // the old item's bytes are left out
  std::string_view piece;
  while (in.read_line_piece(piece)) {
    std::size_t pos = 0;
    while (pos < piece.size()) {
      if (next == replacements.end()) {  // nothing left to replace: the rest as it is
        out.write(piece.substr(pos));
        break;
      }
      const std::size_t change = item_bytes.next_change(piece, pos, in_item);
      if (!replacing) out.write(piece.substr(pos, change - pos));
      pos = change;
      if (pos == piece.size()) break;
      in_item = !in_item;
      if (in_item && ++item == next->first) {
        bool substituted = false;  // the file's plan tells which rows had a "?"
        out.write(encoding.encode(next->second, substituted));
        replacing = true;
      } else if (!in_item && replacing) {
        replacing = false;
        ++next;
      }
    }
  }
  if (replacing) ++next;  // the item ended with the line
  out.end_line(in.line_end());
  return next == replacements.end();
}

namespace {

void keep(ItemExcerpt& excerpt, std::string_view bytes, std::size_t limit) {
  const std::size_t room = limit - std::min(limit, excerpt.bytes.size());
  excerpt.bytes.append(bytes.substr(0, room));
  if (bytes.size() > room) excerpt.cut = true;
}

}  // namespace

LineItems read_line_items(LineReader& in, const std::set<std::int64_t>& wanted,
                          const ItemBytes& item_bytes, std::size_t limit) {
  LineItems found;
  auto next = wanted.lower_bound(1);
  bool in_item = false;
  ItemExcerpt* excerpt = nullptr;  // of the item being read, when it is wanted
  std::string_view piece;
  while (in.read_line_piece(piece)) {
    // Past the last wanted item the rest of the line is only read.
    for (std::size_t pos = 0; pos < piece.size() && next != wanted.end();) {
      const std::size_t change = item_bytes.next_change(piece, pos, in_item);
      if (excerpt != nullptr) keep(*excerpt, piece.substr(pos, change - pos), limit);
      pos = change;
      if (pos == piece.size()) break;
      in_item = !in_item;
      if (in_item && ++found.counted == *next) {
        excerpt = &found.excerpts[*next];
      } else if (!in_item && excerpt != nullptr) {
        excerpt = nullptr;
        ++next;
      }
    }
  }
  return found;
}

void skip_line(LineReader& in) {
  std::string_view piece;
  while (in.read_line_piece(piece)) {
  }
}

}  // namespace kelvane
