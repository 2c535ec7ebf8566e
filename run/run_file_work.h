// The files' side of an update run, shared by the window and the run
// without one: the plan that the check before changing makes, the rewrites
// (row by row, or a file's rows in one pass) and the record that the change
// report is written from.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "file_plan.h"
#include "file_system.h"
#include "rewrite_options.h"
#include "rewrite_waits.h"
#include "run_record.h"
#include "run_rows.h"
#include "update_run.h"

namespace kelvane {

class RunFileWork : public FileWork {
 public:
  // `files` takes the rewrites: an unflushed one in a run folder, which is
  // derived data checked on resume.
  RunFileWork(FileSystem& files, RewriteWaits& waits, RewriteOptions options = {})
      : waits_(waits), options_(options), files_(files) {}

  // Begins a run: plans every file and throws PlanCheckError, with nothing
  // changed, when any row or file would fail. The plan is the record, and
  // each file's plan is kept for its one-pass rewrite.
  void check(const std::vector<FileRows>& files);
  // The file the run turns to, counted from 1 in run order.
  void file_started(std::size_t file_number, PendingBackup& backup) override;
  // Applies the next row of the file in work with its own rewrite.
  void apply_change(const std::string& fname, const ChangeRow& row) override;
  // Applies all rows of the file in work in one rewrite: the same bytes, and
  // the same outcome on failure, as row by row. Carries out the check's plan
  // of the file where the file is still the one it was read from.
  void apply_rows(const FileRows& file) override;
  RewriteWaits& waits() override { return waits_; }
  FileSystem& files() override { return files_; }

  // Every row of the run so far; rows the run has not reached say so.
  const RunRecord& record() const { return record_; }

 private:
  FileRecord* file_in_work();
  // The check's plan of the file in work, where it is for these rows; taken
  // from the kept plans, so that it goes with its turn.
  std::optional<FilePlan> take_plan(const std::vector<LineChange>& rows);
  void mark_failed(std::size_t row, const std::exception& error);

  RewriteWaits& waits_;
  RewriteOptions options_;
  FileSystem& files_;
  RunRecord record_;
  std::vector<std::optional<FilePlan>> plans_;  // by file, as the record
  std::size_t file_ = 0;  // counted from 1; 0 before the first file
  std::size_t row_ = 0;   // the next row of the file in work
  PendingBackup none_due_;
  PendingBackup* backup_ = &none_due_;  // of the file in work
};

}  // namespace kelvane
