// The run folder's part in a run (--from=TEMPLATE -C DIR), around the files'
// side of the run: before the check, the folder is found done already or
// built and entered; when the run has succeeded, it is placed. Without
// --from it passes everything through and does nothing of its own.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "run_folder.h"
#include "run_options.h"
#include "update_run.h"

namespace kelvane {

// The run folder is there with its manifest recording these rows of this
// run: nothing was touched. Not a failure; the message is "DIR: already done".
class RunFolderDone : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class RunFolderRun : public FileWork {
 public:
  RunFolderRun(const RunOptions& options, FileWork& work);

  // No .bak in a run folder: the template is the original.
  BackupMode backup_mode(BackupMode asked) override { return build_ ? BackupMode::kNone : work_.backup_mode(asked); }

  // Throws RunFolderDone when the folder is done already, RunFolderError
  // when another folder is in the way; else builds it, enters it, and
  // checks there.
  void check(const std::vector<FileRows>& files) override;
  void file_started(std::size_t file_number) override { work_.file_started(file_number); }
  void apply_change(const ChangeRow& row) override { work_.apply_change(row); }
  void apply_rows(const FileRows& file) override { work_.apply_rows(file); }
  RewriteWaits& waits() override { return work_.waits(); }

  // After the run has succeeded and its manifest is written: the folder
  // renamed into place, so that a folder in place is always a finished run.
  // Nothing without --from.
  void place();

 private:
  FileWork& work_;
  std::optional<std::string> run_id_;
  std::optional<RunFolderBuild> build_;
};

}  // namespace kelvane
