// One run of a change table as the user asked for it: the run itself, the
// dry run or the restore, with the change report written however it ends.
// The window and the run without a window both drive the run through it.
#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <ostream>
#include <vector>

#include "connection.h"
#include "manifest_run.h"
#include "query.h"
#include "restore_run.h"
#include "rewrite_waits.h"
#include "run_file_work.h"
#include "run_options.h"
#include "run_record.h"
#include "update_run.h"

namespace kelvane {

// Where the session reads the table: the connection and the two queries
// whose rows the window shows (the file names, the rows of the file in work).
struct SessionData {
  Connection& access_con;
  Query& hq1;
  Query& hq2;
};

class RunSession {
 public:
  // Called with an error that comes second, after the one the session
  // throws: a report that cannot be written after a failed run.
  using SideError = std::function<void(std::exception_ptr)>;

  // `waits` paces the rewrites and waits out other runs; `one_pass` applies
  // each file's rows in one rewrite. A report "-" goes to `standard_output`.
  RunSession(SessionData data, UpdateRunDriver& driver, RewriteWaits& waits, RunOptions options,
             bool one_pass, std::ostream& standard_output, SideError side_error);

  // The version and arguments a run's manifest records.
  void set_manifest_origin(ManifestOrigin origin) { manifest_origin_ = std::move(origin); }

  // The run: the check, then each file's turn. Throws what a step throws;
  // what was done before stays done, and the report says so.
  void run();

  // Plans every file and changes nothing. `shown` gets the plan before the
  // report is written; throws PlanCheckError when any row would fail.
  void dry_run(const std::function<void(const RunRecord&)>& shown);

  // Puts every file back from its .bak (with the dry-run option, only looks
  // whether it could), going on after a file that fails; `shown` gets every
  // outcome. Throws RestoreError naming the files that were not restored.
  void restore(const std::function<void(const std::vector<RestoreOutcome>&)>& shown);

  // Where the warnings on the table go (rows naming one item twice, a table
  // with no rows); stderr unless given.
  void set_warnings(std::ostream& warnings) { warnings_ = &warnings; }

  // Every row of the run or the plan so far.
  const RunRecord& record() const { return record_; }
  const RunOptions& options() const { return options_; }

 private:
  // Writes the report, then throws `failure` if there was one.
  void finish(const std::exception_ptr& failure);
  // Writes the run's manifests; a failure to is thrown unless the run
  // failed already, then it comes second.
  void keep_manifests(const ManifestRecorder& manifest, const RunRecord& record,
                      const std::vector<std::filesystem::path>& targets,
                      const std::filesystem::path& start_folder, const std::exception_ptr& failure);
  void write_report();

  SessionData data_;
  UpdateRunDriver& driver_;
  RewriteWaits& waits_;
  RunOptions options_;
  bool one_pass_;
  std::ostream& standard_output_;
  SideError side_error_;
  std::ostream* warnings_;
  RunRecord record_;
  ManifestOrigin manifest_origin_;
};

}  // namespace kelvane
