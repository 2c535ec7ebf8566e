// The files' side of an update run, shared by the window and the run
// without one: the check before changing, the rewrites (row by row, or a
// file's rows in one pass) and the record that the change report is
// written from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "change_row.h"
#include "rewrite_options.h"
#include "rewrite_waits.h"
#include "run_record.h"
#include "run_rows.h"
#include "update_run.h"

namespace kelvane {

class RunFileWork : public FileWork {
 public:
  // Checks the caller adds to the check before changing (the report's path).
  using ExtraCheck = std::function<void(const std::vector<FileRows>& files)>;

  explicit RunFileWork(RewriteWaits& waits, RewriteOptions options = {}, ExtraCheck extra_check = {})
      : waits_(waits), options_(options), extra_check_(std::move(extra_check)) {}

  // Begins a run: the extra check, then plans every file and throws
  // PlanCheckError, with nothing changed, when any row or file would fail.
  void check(const std::vector<FileRows>& files) override;
  // The file the run turns to, counted from 1 in run order.
  void file_started(std::size_t file_number) override;
  // Applies the next row of the file in work with its own rewrite.
  void apply_change(const ChangeRow& row) override;
  // Applies all rows of the file in work in one rewrite: the same bytes, and
  // the same outcome on failure, as row by row.
  void apply_rows(const FileRows& file) override;
  RewriteWaits& waits() override { return waits_; }

  // Every row of the run so far; rows the run has not reached say so.
  const RunRecord& record() const { return record_; }

 private:
  FileRecord* file_in_work();
  void mark_failed(std::size_t row, const std::exception& error);

  RewriteWaits& waits_;
  RewriteOptions options_;
  ExtraCheck extra_check_;
  RunRecord record_;
  std::size_t file_ = 0;  // counted from 1; 0 before the first file
  std::size_t row_ = 0;   // the next row of the file in work
};

}  // namespace kelvane
