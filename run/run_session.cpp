// The run, the dry run and the restore, each ending with its report.
#include "run_session.h"

#include <system_error>
#include <utility>

#include "capture.h"
#include "change_report.h"
#include "computed_step.h"
#include "errors.h"
#include "keyed_rows.h"
#include "manifest_run.h"
#include "output_path_error.h"
#include "plan_check_error.h"
#include "report_path_check.h"
#include "run_plan.h"
#include "table_warnings.h"

namespace kelvane {
namespace {

template <typename Files>
std::vector<std::string> fnames_of(const Files& files) {
  std::vector<std::string> fnames;
  fnames.reserve(files.size());
  for (const auto& file : files) fnames.push_back(file.fname);
  return fnames;
}

}  // namespace

RunSession::RunSession(RunTable table, RunRequest request, FileSystem& files, RunObserver& observer,
                       RewriteWaits& waits, std::ostream& standard_output, SideError side_error)
    : table_(std::move(table)),
      request_(std::move(request)),
      files_(files),
      observer_(observer),
      waits_(waits),
      standard_output_(standard_output),
      side_error_(std::move(side_error)) {
  // The run may work in another folder by the time it writes them (a run folder's).
  if (files_.current_folder(start_folder_) == 0) take_outputs_from(request_, start_folder_);
}

void RunSession::run() {
  FileSystem& files = request_.template_folder.empty() ? files_ : run_folder_files_;
  RunFileWork work(files, waits_, request_.rewrite);
  ManifestRecorder manifest(request_.origin.version, request_.origin.arguments, files);
  // Taken before a run folder is entered: relative names are the starting folder's.
  const std::vector<std::filesystem::path> manifests = manifest_targets(request_);
  // Whatever the run throws is kept, not handled: the report (and the
  // manifests) are written, then it is thrown again.
  std::exception_ptr failure;
  try {
    RunFolderRun folder(request_, files_, run_folder_files_);  // with --from, the run goes inside its run folder
    FolderOutcome outcome = FolderOutcome::kGoOn;
    try {
      // Hashing every file costs a read of each: only a run that keeps a manifest pays it.
      outcome = run_in_place(work, folder, manifests.empty() ? nullptr : &manifest);
    } catch (...) {
      failure = std::current_exception();
    }
    if (outcome == FolderOutcome::kGoOn) {
      // Still inside the run folder, which is placed only with its manifest.
      keep_manifests(manifest, work.record(), manifests, start_folder_, failure);
      // A stopped run is not finished: its folder is removed, never placed.
      if (!failure && !observer_.stop_requested()) {
        outcome = folder.place();
        finished_ = outcome == FolderOutcome::kGoOn;
      }
    }
    if (outcome == FolderOutcome::kAlreadyDone) {
      // Nothing ran: no report replaces the one the finished run wrote.
      standard_output_ << folder.done_text() << std::endl;
      return;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  record_ = work.record();
  finish(failure);
}

FolderOutcome RunSession::run_in_place(RunFileWork& work, RunFolderRun& folder, ManifestRecorder* manifest) {
  ComputedRowsStep computed(request_, files_);  // a values file that cannot be used stops the run here
  std::vector<FileRows> files = read_rows(computed);
  // Before the run folder is entered: under --from the template's files are
  // the base, and the folder's manifest records the texts the run writes.
  // Keys first: a computed row reads its base at the line its key names.
  resolve_keyed_rows(files, {request_.template_folder, &files_});
  computed.resolve(files, observer_);
  if (folder.enter(files) == FolderOutcome::kAlreadyDone) return FolderOutcome::kAlreadyDone;
  check_before_changing(files, work, manifest);
  observer_.rows_read(files);
  walk_files(files, observer_, work,
             {computed.backup_mode(folder.backup_mode(request_.backup)), request_.pause_milliseconds <= 0});
  return FolderOutcome::kGoOn;
}

std::vector<FileRows> RunSession::read_rows(const ComputedRowsStep& computed) {
  table_name_ = open_table(table_);
  return read_change_table(table_, table_name_, computed.table_request(table_.connection.provider(), table_name_),
                           observer_, files_);
}

void RunSession::check_before_changing(const std::vector<FileRows>& files, RunFileWork& work,
                                       ManifestRecorder* manifest) {
  tell_table_warnings(files);
  // A refused output stops the run before any file is hashed: no manifest
  // is written then, since its place may be the one refused.
  check_output_paths_against(fnames_of(files));
  // The files are hashed once the check has made sure they are files to
  // read; a run the check stops has its manifest too.
  const HashStop stop = [this] { return observer_.stop_requested(); };
  try {
    work.check(files);
  } catch (...) {
    if (manifest) manifest->rows_read(files, stop);
    throw;
  }
  if (manifest) manifest->rows_read(files, stop);
  // After a check that passed, before the first change. (A dry run captures
  // a table with failing rows too; those rows have no line.)
  write_capture_if_asked(work.record());
}

void RunSession::dry_run(const std::function<void(const RunRecord&)>& shown,
                         const std::function<void(const FileRecord&)>& file_shown) {
  ComputedRowsStep computed(request_, files_);
  std::vector<FileRows> files = read_rows(computed);
  resolve_keyed_rows(files, {request_.template_folder, &files_});
  computed.resolve(files, observer_);
  observer_.rows_read(files);
  check_output_paths_against(fnames_of(files));
  tell_table_warnings(files);
  const bool keep = !file_shown || !request_.report_path.empty() || !request_.capture_path.empty();
  std::vector<std::string> problems;
  record_.clear();
  plan_run(files_, files, request_.rewrite, [&](FileRecord&& file) {
    if (file_shown) file_shown(file);
    add_plan_problems(file, problems);
    if (keep) record_.push_back(std::move(file));
  });
  shown(record_);
  write_report();
  write_capture_if_asked(record_);
  if (!problems.empty()) throw PlanCheckError(std::move(problems), record_);
}

void RunSession::restore(const std::function<void(const std::vector<RestoreOutcome>&)>& shown) {
  table_name_ = open_table(table_);
  const std::vector<RestoreOutcome> outcomes =
      restore_files(read_file_names(table_, table_name_, request_, observer_, files_), request_.dry_run, waits_, files_);
  shown(outcomes);
  check_restored(outcomes, request_.dry_run);
}

void RunSession::tell_table_warnings(const std::vector<FileRows>& files) {
  for (const std::string& warning : duplicate_row_warnings(files)) observer_.warned("warning: " + warning);
  for (const std::string& notice : empty_table_notice(files, table_name_)) observer_.warned(notice);
}

RunInputs RunSession::inputs(const std::vector<std::string>& fnames) const {
  // Named from the starting folder, as the run read them: a run folder's
  // run checks its outputs from inside its folder.
  const auto from_start = [this](const std::string& path) {
    return path.empty() ? path : (start_folder_ / path).lexically_normal().string();
  };
  RunInputs inputs;
  inputs.table = database_path(table_.connection.connection_string(), start_folder_);
  if (table_.connection.Connected()) inputs.back_ends = table_.connection.provider().other_files_read();
  inputs.values_file = from_start(request_.values_path);
  inputs.template_folder = from_start(request_.template_folder);
  inputs.fnames = fnames;
  return inputs;
}

void RunSession::check_output_paths_against(const std::vector<std::string>& fnames) {
  check_output_paths(run_outputs(request_), inputs(fnames), files_);
}

void RunSession::check_report_path_against(const std::vector<std::string>& fnames) {
  check_report_path(request_.report_path, inputs(fnames), files_);
}

void RunSession::write_capture_if_asked(const RunRecord& record) {
  if (request_.capture_path.empty()) return;
  for (const std::string& warning : capture_gap_warnings(record)) observer_.warned(warning);
  write_capture(record, request_.capture_path, standard_output_, files_);
}

void RunSession::keep_manifests(const ManifestRecorder& manifest, const RunRecord& record,
                                const std::vector<std::filesystem::path>& targets,
                                const std::filesystem::path& start_folder, const std::exception_ptr& failure) {
  // The check refused where an output goes: none is written, a manifest
  // neither, since its place may be one of them.
  if (targets.empty() || holds_error<OutputPathError>(failure)) return;
  ManifestTable table;
  table.path = database_path(table_.connection.connection_string(), start_folder);
  table.name = table_name_;
  table.run_id = request_.run_id;
  try {
    write_run_manifests(manifest, record, std::move(table), targets, files_, run_folder_files_,
                        [this] { return observer_.stop_requested(); });
  } catch (...) {
    // As with the report: the run's own failure comes first.
    if (!failure) throw;
    if (side_error_) side_error_(std::current_exception());
  }
}

void RunSession::finish(const std::exception_ptr& failure) {
  // No report where it was refused.
  if (holds_error<ReportPathError>(failure)) std::rethrow_exception(failure);
  try {
    write_report();
  } catch (...) {
    // The run's own failure is what the user must see first; the report's
    // comes second, or alone when the run went through.
    if (!failure) throw;
    if (side_error_) side_error_(std::current_exception());
  }
  if (failure) std::rethrow_exception(failure);
}

void RunSession::write_report() {
  if (request_.report_path.empty()) return;
  check_report_path_against(fnames_of(record_));
  write_change_report(record_, request_.report_path, standard_output_, files_);
}

}  // namespace kelvane
