// Computed rows as a step of the run session: the values the options name,
// read once before the table; the rows worked out before the run folder is
// entered and before the check, so that the base is the template's file
// under --from (in place the pristine copy), and the check, the manifest and
// every rewrite see the texts the run writes; and the backup such a table keeps.
#pragma once

#include <string>
#include <vector>

#include "file_system.h"
#include "parameter_values.h"
#include "provider.h"
#include "run_observer.h"
#include "run_request.h"
#include "run_rows.h"

namespace kelvane {

class ComputedRowsStep {
 public:
  // Reads --values (ValuesError, FileIoError) and --value (ValuesError).
  explicit ComputedRowsStep(const RunRequest& request, FileSystem& files);

  // The request `table` is read with: with a values file that has a run
  // column, --run picks its values, and a change table without a run column
  // serves every run.
  RunRequest table_request(Provider& provider, const std::string& table) const;

  // Works out the computed rows of `files` in place; a table without the
  // columns is left as it is. Tells `observer`, in one line, the names that
  // no row uses.
  void resolve(std::vector<FileRows>& files, RunObserver& observer);

  // A table with computed rows keeps the first .bak unless --backup=each
  // says otherwise, so that --restore gives the file as it was before them.
  // (Their base is the pristine copy, which no run replaces.)
  BackupMode backup_mode(BackupMode asked) const {
    return computed_ && asked == BackupMode::kEachRun && !request_.backup_each_asked ? BackupMode::kKeepFirst
                                                                                     : asked;
  }

 private:
  const RunRequest& request_;
  FileSystem& files_;
  ParameterValues values_;
  bool values_hold_runs_ = false;
  bool computed_ = false;  // the rows last worked out had a computed row
};

}  // namespace kelvane
