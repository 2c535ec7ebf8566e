// The items of a line that is read in pieces: since the code page maps each
// byte to one character, whether a byte belongs to an item is known from the
// byte alone, so a line of any length can be searched and edited without
// holding it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "charset.h"
#include "code_page.h"
#include "line_reader.h"
#include "line_writer.h"
#include "number_reach.h"
#include "text_encoding.h"

namespace kelvane {

// The bytes whose character is a member of the item set.
class ItemBytes {
 public:
  ItemBytes(const charset& set, const CodePage& code_page);

  bool is_member(char byte) const { return members_[static_cast<unsigned char>(byte)]; }
  // The first position from `from` on whose membership is not `member`, or
  // the end of `piece`.
  std::size_t next_change(std::string_view piece, std::size_t from, bool member) const;

 private:
  std::array<bool, 256> members_{};
};

// New texts for the items of one line, by the item's number on the line as
// it was read (counted from 1), in ascending order.
using ItemReplacements = std::map<std::int64_t, std::u16string>;

// Writes the reader's current line to `out` with the items of `replacements`
// replaced by their texts in `encoding`, followed by its line end as `out`
// writes it; a text with a reach in `reaches` replaces its '+' and exponent
// too. False when the line lacks one of those items (or a reach's '+' or
// exponent); the line is written all the same, and the caller decides.
bool copy_edited_line(LineReader& in, LineWriter& out, const ItemReplacements& replacements,
                      const ItemBytes& item_bytes, const TextEncoding& encoding,
                      const NumberReaches& reaches = {});

// An item's bytes, the first `limit` of them at most.
struct ItemExcerpt {
  std::string bytes;
  bool cut = false;  // the item is longer than the bytes held
};

// What is known of one line after reading it for some of its items.
struct LineItems {
  // Items counted; past the highest wanted one the count stops, so an item
  // number exists when it is at most this.
  std::int64_t counted = 0;
  std::map<std::int64_t, ItemExcerpt> excerpts;  // the wanted items that exist
};

// Reads the reader's current line to its end, keeping excerpts of the items
// numbered in `wanted`.
LineItems read_line_items(LineReader& in, const std::set<std::int64_t>& wanted,
                          const ItemBytes& item_bytes, std::size_t limit);

// Reads the reader's current line to its end and forgets it.
void skip_line(LineReader& in);

}  // namespace kelvane
