// Putting parameter files back from their ".bak" copies: the undo of a run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "problem_list_error.h"
#include "rewrite_waits.h"

namespace kelvane {

struct RestoreOutcome {
  std::string fname;
  std::string problem;  // empty when the file was (or would be) restored
};

// Replaces the file `fname` by the bytes of its ".bak" copy, through the
// same safe replacement as a rewrite (temporary file beside it, flushed to
// disk, one rename, the folder flushed; the file keeps its permissions).
// Throws FileIoError when the backup cannot be read, RefusedFileError as a
// rewrite would; the file is then unchanged.
void restore_file(std::string_view fname, RewriteWaits& waits);

// Restores each file (or, with `list_only`, only looks whether it could be),
// going on after a file that fails. One outcome per file, in order.
std::vector<RestoreOutcome> restore_files(const std::vector<std::string>& file_names,
                                          bool list_only, RewriteWaits& waits);

// The line that tells what became of a file: "crop.par: restored from
// crop.par.bak", or the problem. Control characters are written out.
std::string restore_line(const RestoreOutcome& outcome, bool list_only);

// Files that could not be restored (or, listed only, could not be), and
// whether the others were.
class RestoreError : public ProblemListError {
 public:
  RestoreError(const std::vector<std::string>& problems, std::size_t file_count, bool list_only);
};

// Throws RestoreError listing the files that failed, if any did.
void check_restored(const std::vector<RestoreOutcome>& outcomes, bool list_only = false);

}  // namespace kelvane
