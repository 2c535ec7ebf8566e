// Where --keep-columns finds the room for a new text: the blanks (spaces)
// on either side of the item, so that everything else on the line keeps its
// column.
#pragma once

#include <cstdint>

namespace kelvane {

// What stands around an item on its line.
struct ItemSurroundings {
  std::int64_t blanks_before = 0;  // spaces just before the item
  bool solid_before = false;       // anything else before those (false: the line's start)
  std::int64_t width = 0;          // the item's length
  std::int64_t blanks_after = 0;   // spaces just after the item
  bool solid_after = false;        // anything else after those (false: the line's end)
};

struct ColumnFit {
  bool fits = false;
  // The blanks to leave on either side of the new text, when it fits.
  std::int64_t blanks_before = 0;
  std::int64_t blanks_after = 0;
  // The columns the new text could have had; for the message when it does
  // not fit.
  std::int64_t room = 0;
};

// Fits a new text of `new_width` columns in place of the item. The item's
// last column stays: a longer text takes blanks from before the item, then
// from after it, and always leaves one blank where there was one before
// something else; a shorter text gives its spare columns to the blanks
// before it, or after it where nothing but blanks could take them. A field
// bounded by anything but blanks (a tab, a sign, a letter) neither grows
// nor shrinks, since a blank put there would split or join what stands
// beside it.
ColumnFit fit_columns(const ItemSurroundings& around, std::int64_t new_width);

}  // namespace kelvane
