// Computed rows in a session: the values the options name, read once before
// the table; the rows worked out at the check, before any file is changed;
// and the file work of the walk given the worked-out rows, so that the check,
// the run folder's manifest and every rewrite see the texts the run writes.
#pragma once

#include <cstddef>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "parameter_values.h"
#include "run_options.h"
#include "run_rows.h"
#include "update_run.h"

namespace kelvane {

// A run that computed rows cannot go with (--backup=each).
class ComputedRowsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ComputedRowsSetup {
 public:
  // Reads --values (ValuesError, FileIoError) and --value (ValuesError).
  explicit ComputedRowsSetup(const RunOptions& options);

  // `files` with their computed rows worked out, as the check needs them.
  // Says on `warnings`, in one line, the names that no row uses. Throws
  // ComputedRowsError for computed rows with --backup=each.
  std::vector<FileRows> resolved(std::vector<FileRows> files, std::ostream& warnings);

  // Whether the last rows worked out had a computed row.
  bool computed() const { return computed_; }
  // The values file has a run column: --run picks its values, also for a
  // change table without one.
  bool values_hold_runs() const { return values_hold_runs_; }

 private:
  RunOptions options_;
  ParameterValues values_;
  bool values_hold_runs_ = false;
  bool computed_ = false;
};

class ComputedFileWork : public FileWork {
 public:
  ComputedFileWork(FileWork& work, ComputedRowsSetup& setup, std::ostream& warnings)
      : work_(work), setup_(setup), warnings_(warnings) {}

  // Works the rows out, then hands them to the check of the work below.
  void check(const std::vector<FileRows>& files) override;
  // A table with computed rows keeps the first .bak: their base.
  BackupMode backup_mode(BackupMode asked) override;
  void file_started(std::size_t file_number) override;
  // The row as worked out, in place of the row as the table holds it.
  void apply_change(const ChangeRow& row) override;
  void apply_rows(const FileRows& file) override;
  RewriteWaits& waits() override { return work_.waits(); }

 private:
  FileWork& work_;
  ComputedRowsSetup& setup_;
  std::ostream& warnings_;
  std::vector<FileRows> resolved_;  // empty where no row has op, param or format
  std::size_t file_ = 0;  // counted from 1
  std::size_t row_ = 0;   // the next row of the file in work
};

}  // namespace kelvane
