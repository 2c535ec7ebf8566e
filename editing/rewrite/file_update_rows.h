// Rewriting one parameter file for all of its change rows in one pass.
#pragma once

#include <span>
#include <string_view>

#include "charset.h"
#include "code_page.h"
#include "file_plan.h"
#include "file_system.h"
#include "rewrite_options.h"
#include "rewrite_waits.h"

namespace kelvane {

// Applies `rows` to the file `fn` with the result of calling file_update once
// per row, in order, but in one rewrite (one temporary file, flush, waits
// and rename). When a row fails, the file holds the rows before it and that
// row's MissingItemError (or NoRoomError, or ControlTextError) is thrown, as
// the rows one by one would leave it. The file's encoding is settled once,
// from the file as it was before the first row, and holds for every row.
// Returns the plan (the old texts, the texts written with "?") when no row
// failed.
FilePlan file_update_rows(FileSystem& files, std::string_view fn, std::span<const LineChange> rows, charset cset,
                          RewriteWaits& waits,
                          const CodePage& code_page = CodePage::windows_1252(),
                          const RewriteOptions& options = {});

}  // namespace kelvane
