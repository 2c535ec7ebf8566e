// The run folder's part in a run (--from=TEMPLATE -C DIR), a step of the
// run session: before the check, the folder is found done already or built
// and entered; when the run has succeeded, it is placed. Without --from it
// does nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "run_folder.h"
#include "run_request.h"
#include "run_rows.h"

namespace kelvane {

// What a step of the run folder found: the run goes on, or the run folder
// is there with its manifest recording these rows of this run, so nothing
// is to be done. Not a failure, so not an error: the session says
// done_text() and ends.
enum class FolderOutcome { kGoOn, kAlreadyDone };

class RunFolderRun {
 public:
  // With --from, the folder is built through `files` and the run changes
  // its files through `run_files`.
  RunFolderRun(const RunRequest& request, FileSystem& files, WrittenOnceFiles& run_files);

  // No .bak in a run folder: the template is the original.
  BackupMode backup_mode(BackupMode asked) const { return build_ ? BackupMode::kNone : asked; }

  // kAlreadyDone when the folder is done already, touching nothing; throws
  // RunFolderError when another folder is in the way; else builds it and
  // enters it, so that the check and the run work there: kGoOn.
  FolderOutcome enter(const std::vector<FileRows>& files);

  // After the run has succeeded and its manifest is written: the folder
  // renamed into place, so that a folder in place is always a finished run.
  // kAlreadyDone where another build of the same run placed its folder
  // first. Nothing without --from.
  FolderOutcome place();

  // "DIR: already done", as the session tells it.
  std::string done_text() const;

 private:
  std::optional<std::string> run_id_;
  std::optional<RunFolderBuild> build_;
};

}  // namespace kelvane
