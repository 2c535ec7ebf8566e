// Putting parameter files back from their ".bak" copies: the undo of a run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "file_system.h"
#include "file_turn_lock.h"
#include "problem_list_error.h"
#include "rewrite_waits.h"

namespace kelvane {

struct RestoreOutcome {
  std::string fname;
  std::string problem;  // empty when the file was (or would be) restored
};

// A ".bak" that is a symbolic link or not a regular file: a restore does
// not read it.
class BackupRefusedError : public FileError {
 public:
  using FileError::FileError;
};

// Replaces the file `fname` by the bytes of its ".bak" copy, in the file's
// turn, through the same durable replace as a rewrite (the file keeps its
// permissions). Throws BackupRefusedError for a backup that is a link or
// not a regular file, FileIoError when it cannot be read, RefusedFileError
// as a rewrite would; the file is then unchanged.
void restore_file(std::string_view fname, RewriteWaits& waits, FileSystem& files);
// The same, leftovers of killed runs looked for once per folder of `sweep`.
void restore_file(std::string_view fname, RewriteWaits& waits, FileSystem& files, LeftoverSweep& sweep);

// Restores each file (or, with `list_only`, only looks whether it could be),
// going on after a file that fails. One outcome per file, in order.
std::vector<RestoreOutcome> restore_files(const std::vector<std::string>& file_names,
                                          bool list_only, RewriteWaits& waits,
                                          FileSystem& files);

// The line that tells what became of a file: "crop.par: restored from
// crop.par.bak", or the problem. Control characters are written out.
std::string restore_line(const RestoreOutcome& outcome, bool list_only);

// Files that could not be restored (or, listed only, could not be), and
// whether the others were.
class RestoreError : public ProblemList, public FileError {
 public:
  RestoreError(const std::vector<std::string>& problems, std::size_t file_count, bool list_only);
};

// Throws RestoreError listing the files that failed, if any did.
void check_restored(const std::vector<RestoreOutcome>& outcomes, bool list_only = false);

}  // namespace kelvane
