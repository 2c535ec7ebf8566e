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

// The same rewrite carrying out `plan`, which plan_file made of the file
// for these `rows` earlier (the check before changing), without reading
// the file for a plan again: where the file is no longer the one the plan
// was read from (another file under its name, another size or time), it is
// planned again as above. A change between that look and the rewrite's own
// opening throws FileChangedError, the file left unchanged.
FilePlan file_update_planned(FileSystem& files, std::string_view fn, std::span<const LineChange> rows,
                             const FilePlan& plan, charset cset, RewriteWaits& waits, const CodePage& code_page,
                             const RewriteOptions& options);

}  // namespace kelvane
