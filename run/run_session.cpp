// The run, the dry run and the restore, each ending with its report.
#include "run_session.h"

#include <iostream>
#include <utility>

#include "change_report.h"
#include "checked_file_work.h"
#include "plan_check_error.h"
#include "report_path_check.h"
#include "run_folder_run.h"
#include "run_plan.h"

namespace kelvane {
namespace {

// The check refused where an output goes: none is written, a manifest
// neither, since its place may be one of them.
bool refused_output(const std::exception_ptr& failure) {
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const OutputPathError&) {
    return true;
  } catch (...) {
  }
  return false;
}

}  // namespace

RunSession::RunSession(SessionData data, UpdateRunDriver& driver, RewriteWaits& waits, RunOptions options,
                       bool one_pass, std::ostream& standard_output, SideError side_error)
    : data_(data),
      driver_(driver),
      waits_(waits),
      options_(std::move(options)),
      one_pass_(one_pass),
      standard_output_(standard_output),
      side_error_(std::move(side_error)),
      warnings_(&std::cerr) {
  // The run may work in another folder by the time it writes them (a run folder's).
  std::error_code error;
  const std::filesystem::path start_folder = std::filesystem::current_path(error);
  if (!error) take_outputs_from(options_, start_folder);
}

void RunSession::run() {
  RunFileWork work(waits_, options_.rewrite, [this](const std::vector<FileRows>& files) {
    std::vector<std::string> fnames;
    fnames.reserve(files.size());
    for (const FileRows& file : files) fnames.push_back(file.fname);
    check_output_paths(run_outputs(options_), database_file_of(data_.access_con.connection_string()), fnames);
  });
  CheckedFileWork checked(work, options_, driver_, *warnings_, standard_output_);
  ManifestRecorder manifest(manifest_origin_.version, manifest_origin_.arguments);
  ManifestFileWork recorded_work(checked, manifest, [this] { return driver_.stop_requested(); });
  // Taken before a run folder is entered: relative names are the starting folder's.
  const std::vector<std::filesystem::path> manifests = manifest_targets(options_);
  const std::filesystem::path start_folder = std::filesystem::current_path();
  // Hashing every file costs a read of each: only a run that keeps a manifest pays it.
  FileWork& walked = manifests.empty() ? static_cast<FileWork&>(checked) : recorded_work;
  std::exception_ptr failure;
  try {
    RunFolderRun files(options_, walked);  // with --from, the run goes inside its run folder
    try {
      run_update(data_.access_con, data_.hq1, data_.hq2, driver_, files, {files.backup_mode(options_.backup), one_pass_});
    } catch (const RunFolderDone&) {
      throw;
    } catch (...) {
      failure = std::current_exception();
    }
    // Still inside the run folder, which is placed only with its manifest.
    keep_manifests(manifest, work.record(), manifests, start_folder, failure);
    // A stopped run is no finished run: its folder is not placed, so that
    // the next run of it does the whole run.
    if (!failure && !driver_.stop_requested()) files.place();
  } catch (const RunFolderDone& done) {
    // Nothing ran: no report replaces the one the finished run wrote.
    standard_output_ << done.what() << std::endl;
    return;
  } catch (...) {
    failure = std::current_exception();
  }
  record_ = work.record();
  finish(failure);
}

void RunSession::dry_run(const std::function<void(const RunRecord&)>& shown) {
  const std::vector<FileRows> files = read_change_table(data_.access_con, data_.hq1, driver_);
  driver_.rows_read(files);
  std::vector<std::string> fnames;
  for (const FileRows& file : files) fnames.push_back(file.fname);
  check_output_paths(run_outputs(options_), database_file_of(data_.access_con.connection_string()), fnames);
  say_table_warnings(files, driver_.table_name(), *warnings_);
  record_ = plan_run(files, options_.rewrite);
  shown(record_);
  write_report();
  write_capture_if_asked(record_, options_, standard_output_, *warnings_);
  std::vector<std::string> problems = plan_problems(record_);
  if (!problems.empty()) throw PlanCheckError(std::move(problems), record_);
}

void RunSession::restore(const std::function<void(const std::vector<RestoreOutcome>&)>& shown) {
  const std::vector<RestoreOutcome> outcomes =
      restore_files(read_file_names(data_.access_con, data_.hq1, driver_), options_.dry_run, waits_);
  shown(outcomes);
  check_restored(outcomes, options_.dry_run);
}

void RunSession::keep_manifests(const ManifestRecorder& manifest, const RunRecord& record,
                                const std::vector<std::filesystem::path>& targets,
                                const std::filesystem::path& start_folder, const std::exception_ptr& failure) {
  if (targets.empty() || refused_output(failure)) return;
  ManifestTable table;
  table.path = database_path(data_.access_con.connection_string(), start_folder);
  table.name = driver_.table_name();
  table.run_id = options_.run_id;
  try {
    write_run_manifests(manifest, record, std::move(table), targets, [this] { return driver_.stop_requested(); });
  } catch (...) {
    // As with the report: the run's own failure comes first.
    if (!failure) throw;
    if (side_error_) side_error_(std::current_exception());
  }
}

void RunSession::finish(const std::exception_ptr& failure) {
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const ReportPathError&) {
    throw;  // no report where it was refused
  } catch (...) {
  }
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
  if (options_.report_path.empty()) return;
  std::vector<std::string> fnames;
  fnames.reserve(record_.size());
  for (const FileRecord& file : record_) fnames.push_back(file.fname);
  check_report_path(options_.report_path, database_file_of(data_.access_con.connection_string()), fnames);
  write_change_report(record_, options_.report_path, standard_output_);
}

}  // namespace kelvane
