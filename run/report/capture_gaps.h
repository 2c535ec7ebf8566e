// Where the capture cannot give a row's bytes back. Applied after the run,
// the capture puts each item's old text where its row wrote; that restores
// the file byte for byte only where the row's new text was one number
// alone, the numbers on its line are counted as before, and the run changed
// nothing else (blanks with --keep-columns, line ends with --crlf).
#pragma once

#include "rewrite_options.h"
#include "run_record.h"
#include "run_rows.h"

namespace kelvane {

// Sets capture_gap for each row of `record` (the plan of `file`) whose
// capture cannot give its bytes back. `line_ends_change`: with --crlf, the
// rewrite changes a line end of the file.
void mark_capture_gaps(const FileRows& file, FileRecord& record, const RewriteOptions& options,
                       bool line_ends_change);

}  // namespace kelvane
