// One run of a change table as the user asked for it: the run itself, the
// dry run or the restore, with the change report written however it ends.
// The window and the run without a window both drive the run through it,
// each with its own table, observer and waits.
#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "manifest_recorder.h"
#include "report_path_check.h"
#include "restore_run.h"
#include "rewrite_waits.h"
#include "run_file_work.h"
#include "run_folder_run.h"
#include "run_observer.h"
#include "run_record.h"
#include "run_request.h"
#include "unflushed_files.h"
#include "update_run.h"
#include "written_once_files.h"

namespace kelvane {

class ComputedRowsStep;

class RunSession {
 public:
  // Called with an error that comes second, after the one the session
  // throws: a report that cannot be written after a failed run.
  using SideError = std::function<void(std::exception_ptr)>;

  // Every file of the run, the parameter files, their backups, the outputs
  // and the run folder, goes through `files`: the front end picks it once
  // (the system's; a fake in tests). `waits` paces the rewrites and waits
  // out other runs. A report "-" goes to `standard_output`. Relative output
  // paths are taken from the folder the session is made in, whatever folder
  // the run works in later.
  RunSession(RunTable table, RunRequest request, FileSystem& files, RunObserver& observer, RewriteWaits& waits,
             std::ostream& standard_output, SideError side_error);

  // The run, in its steps: the table read, the run folder entered, the
  // check before changing (warnings, output paths, plan, the files hashed
  // for the manifest, capture), then each file's turn; the manifest and the
  // report whichever way it ends. Throws what a step throws; what was done before
  // stays done, and the report says so.
  void run();

  // Plans every file and changes nothing. `shown` gets the plan before the
  // report is written; throws PlanCheckError when any row would fail.
  // Where `file_shown` is given it gets each file's plan as soon as it is
  // made, and the plan that `shown`, record() and the error keep then holds
  // the files only where the report or the capture needs them: a dry run of
  // a million rows holds one file's plan at a time.
  void dry_run(const std::function<void(const RunRecord&)>& shown,
               const std::function<void(const FileRecord&)>& file_shown = {});

  // Puts every file back from its .bak (with the dry-run option, only looks
  // whether it could), going on after a file that fails; `shown` gets every
  // outcome. Throws RestoreError naming the files that were not restored.
  void restore(const std::function<void(const std::vector<RestoreOutcome>&)>& shown);

  // Every row of the run or the plan so far.
  const RunRecord& record() const { return record_; }
  // The run went through whole: nothing failed, and no stop came before it
  // was done (its run folder placed). A stop asked for later stops nothing.
  bool finished() const { return finished_; }
  const RunRequest& request() const { return request_; }

 private:
  // The table opened and its rows read, told to the observer; `computed`
  // says which run a values file picks.
  std::vector<FileRows> read_rows(const ComputedRowsStep& computed);
  // Where a run reads its rows and changes its files: the rows read, the
  // steps before the first change, then the walk. `work` keeps the record.
  FolderOutcome run_in_place(RunFileWork& work, RunFolderRun& folder, ManifestRecorder* manifest);
  // The steps of the check before changing, in order; throws with nothing changed.
  // With a manifest to keep, the files are hashed there, after the check
  // of the outputs (and whichever way the rest of the check ends).
  void check_before_changing(const std::vector<FileRows>& files, RunFileWork& work, ManifestRecorder* manifest);
  void tell_table_warnings(const std::vector<FileRows>& files);
  // What the run reads and changes, for the check of its outputs.
  RunInputs inputs(const std::vector<std::string>& fnames) const;
  // Every file the run writes besides the parameter files: see check_output_paths.
  void check_output_paths_against(const std::vector<std::string>& fnames);
  void check_report_path_against(const std::vector<std::string>& fnames);
  void write_capture_if_asked(const RunRecord& record);
  // Writes the report, then throws `failure` if there was one.
  void finish(const std::exception_ptr& failure);
  // Writes the run's manifests; a failure to is thrown unless the run
  // failed already, then it comes second.
  void keep_manifests(const ManifestRecorder& manifest, const RunRecord& record,
                      const std::vector<std::filesystem::path>& targets,
                      const std::filesystem::path& start_folder, const std::exception_ptr& failure);
  void write_report();

  RunTable table_;
  RunRequest request_;
  FileSystem& files_;
  RunObserver& observer_;
  RewriteWaits& waits_;
  std::ostream& standard_output_;
  SideError side_error_;
  std::string table_name_;  // as the run opened it; empty before
  RunRecord record_;
  bool finished_ = false;
  // A run folder is derived data, built again at will and checked before a
  // resume trusts it: its files and manifest are written without a flush each.
  UnflushedFiles unflushed_files_{files_};
  // The files the run writes there are read from the template until written.
  WrittenOnceFiles run_folder_files_{unflushed_files_};
  std::filesystem::path start_folder_;  // where the run started: relative outputs are named from it
};

}  // namespace kelvane
