// The rule that --keep-columns applies to one item.
#include "column_fit.h"

#include <algorithm>

namespace kelvane {

namespace {

// Blanks that may go: one stays between the item and anything beside it.
std::int64_t spare(std::int64_t blanks, bool solid) {
  return std::max<std::int64_t>(0, blanks - (solid ? 1 : 0));
}

ColumnFit grow(const ItemSurroundings& around, std::int64_t extra) {
  const std::int64_t spare_before = spare(around.blanks_before, around.solid_before);
  const std::int64_t spare_after = spare(around.blanks_after, around.solid_after);
  ColumnFit fit;
  fit.room = around.width + spare_before + spare_after;
  if (extra > spare_before + spare_after) return fit;
  const std::int64_t from_before = std::min(extra, spare_before);
  fit.fits = true;
  fit.blanks_before = around.blanks_before - from_before;
  fit.blanks_after = around.blanks_after - (extra - from_before);
  return fit;
}

ColumnFit shrink(const ItemSurroundings& around, std::int64_t freed) {
  ColumnFit fit;
  fit.room = around.width;
  fit.blanks_before = around.blanks_before;
  fit.blanks_after = around.blanks_after;
  // Blanks may be added where there are blanks already, or at the line's
  // start or end, where they join nothing.
  if (around.blanks_before > 0 || !around.solid_before) {
    fit.blanks_before += freed;
  } else if (around.blanks_after > 0 || !around.solid_after) {
    fit.blanks_after += freed;
  } else {
    return fit;
  }
  fit.fits = true;
  return fit;
}

}  // namespace

ColumnFit fit_columns(const ItemSurroundings& around, std::int64_t new_width) {
  if (new_width >= around.width) return grow(around, new_width - around.width);
  return shrink(around, around.width - new_width);
}

}  // namespace kelvane
