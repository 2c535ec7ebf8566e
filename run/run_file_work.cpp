// Applying a run's rows to the files, keeping the record of what happened.
#include "run_file_work.h"

#include <algorithm>
#include <span>
#include <utility>

#include "charset.h"
#include "edit_errors.h"
#include "file_errors.h"
#include "file_rewrite.h"
#include "file_update_rows.h"
#include "plan_check_error.h"
#include "run_plan.h"
#include "utf.h"

namespace kelvane {
namespace {

std::string problem_of(const std::exception& error) {
  if (const auto* missing = dynamic_cast<const MissingItemError*>(&error))
    return "line " + std::to_string(missing->line()) + " has no item " +
           std::to_string(missing->item());
  return error.what();
}

// The row a one-pass rewrite stopped at: the first that names the failing
// line and item, as the rewrite takes them.
std::size_t failing_row(const FileRows& file, const MissingItemError& error) {
  for (std::size_t i = 0; i < file.rows.size(); ++i)
    if (std::max(file.rows[i].line, 1) == error.line() && file.rows[i].item == error.item()) return i;
  return 0;
}

}  // namespace

// State of an earlier run is dropped before planning, so a check that throws leaves no old plan or
// backup to be used. The record is filled on failure too, from the error, so that it can still be
// reported.
void RunFileWork::check(const std::vector<FileRows>& files) {
  file_ = 0;
  row_ = 0;
  backup_ = &none_due_;
  plans_.clear();
  try {
    RunPlan plan = check_run(files_, files, options_);
    record_ = std::move(plan.record);
    plans_ = std::move(plan.files);
  } catch (const PlanCheckError& error) {
    record_ = error.record();
    throw;
  }
}

// The backup is kept by address, so it must outlive the work on this file.
void RunFileWork::file_started(std::size_t file_number, PendingBackup& backup) {
  file_ = file_number;
  row_ = 0;
  backup_ = &backup;
}

FileRecord* RunFileWork::file_in_work() {
  return file_ >= 1 && file_ <= record_.size() ? &record_[file_ - 1] : nullptr;
}

std::optional<FilePlan> RunFileWork::take_plan(const std::vector<LineChange>& rows) {
  if (file_ < 1 || file_ > plans_.size() || !plans_[file_ - 1]) return std::nullopt;
  std::optional<FilePlan> plan = std::move(plans_[file_ - 1]);
  // A moved-from optional still counts as filled; the reset makes a second call for this file find
  // no plan.
  plans_[file_ - 1].reset();
  // A plan of other rows than those now applied is no plan of theirs.
  const auto planned_as = [](const PlannedRow& planned, const LineChange& row) {
    return planned.line == std::max(row.line, 1) && planned.item == row.item;
  };
  // Rows must agree in number, order, line and item; otherwise the caller plans anew from the
  // rows.
  if (!std::ranges::equal(plan->rows, rows, planned_as)) return std::nullopt;
  return plan;
}

void RunFileWork::mark_failed(std::size_t row, const std::exception& error) {
  FileRecord* file = file_in_work();
  if (!file || row >= file->rows.size()) return;
  file->rows[row].status = RowStatus::kFailed;
  file->rows[row].problem = problem_of(error);
}

void RunFileWork::apply_change(const std::string& fname, const ChangeRow& row) {
  BackupFirstWaits waits(waits_, *backup_);
  try {
    if (row.computed().reach.any()) {
      // Only the plan of a file knows a number's '+' and exponent.
      const LineChange change{row.line, row.item, utf8_to_utf16(row.cntnt), row.computed().reach};
      file_update_rows(files_, fname, std::span(&change, 1), num_chars, waits, CodePage::windows_1252(), options_);
    } else {
      file_update(files_, fname, row.line, row.item, utf8_to_utf16(row.cntnt), num_chars, waits,
                  CodePage::windows_1252(), options_);
    }
  } catch (const std::exception& error) {
    // row_ stays at the failed row; it moves on only after a success.
    mark_failed(row_, error);
    throw;
  }
  FileRecord* file = file_in_work();
  if (file && row_ < file->rows.size()) file->rows[row_].status = RowStatus::kApplied;
  ++row_;
}

void RunFileWork::apply_rows(const FileRows& file) {
  const FileRecord* record = file_in_work();
  BackupFirstWaits waits(waits_, *backup_);
  const std::vector<LineChange> changes = line_changes(file);
  const std::optional<FilePlan> plan = take_plan(changes);
  try {
    if (plan)
      file_update_planned(files_, file.fname, changes, *plan, num_chars, waits, CodePage::windows_1252(), options_);
    else
      file_update_rows(files_, file.fname, changes, num_chars, waits, CodePage::windows_1252(), options_);
  } catch (const MissingItemError& error) {
    // The rows before the failing one are in the file, as row by row.
    row_ = failing_row(file, error);
    for (std::size_t i = 0; i < row_ && record; ++i) record_[file_ - 1].rows[i].status = RowStatus::kApplied;
    mark_failed(row_, error);
    throw;
  } catch (const std::exception& error) {
    // Such an error names no row, so the first one carries the problem and none is marked applied.
    mark_failed(0, error);
    throw;
  }
  if (FileRecord* done = file_in_work())
    for (RowRecord& row : done->rows) row.status = RowStatus::kApplied;
  row_ = file.rows.size();
}

}  // namespace kelvane
