// One row of the change table as both drivers (the window and the run without
// one) apply it: the file, the line and item, and the new text.
#pragma once

#include <cstdint>
#include <string>

#include "number_reach.h"
#include "rewrite_options.h"
#include "rewrite_waits.h"

namespace kelvane {

// fname and cntnt are UTF-8, as the database hands them out.
struct ChangeRow {
  std::string fname;
  std::int32_t line = 0;
  std::int32_t item = 0;
  std::string cntnt;
  // A computed value: cntnt replaces the whole number at the item.
  NumberReach reach{};
};

// Rewrites row.fname with item `row.item` of line `row.line` replaced by
// row.cntnt. Throws what file_update throws; on error the file is unchanged.
void apply_change_row(const ChangeRow& row, RewriteWaits& waits, const RewriteOptions& options = {});

}  // namespace kelvane
