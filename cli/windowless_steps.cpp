// The run, the dry run and the restore without a window, each through one
// run session, with errors and progress on stderr.
#include "windowless_steps.h"

#include <chrono>
#include <iostream>

#include "database_check.h"
#include "observe_run.h"
#include "plain_error_report.h"
#include "printable_text.h"
#include "progress_lines.h"
#include "run_session.h"
#include "stoppable_waits.h"

namespace kelvane {
namespace {

void connect(RunParts& parts) {
  connect_checked(parts.files, parts.request.database, parts.request.table, parts.connection);
}

// The one place the command line makes a run session, just after run_steps
// connected: the session's first read finds the file read afresh.
RunSession session_of(RunParts& parts, RunObserver& observer, RewriteWaits& waits) {
  return {{parts.connection, [&parts] { connect(parts); }, [&parts] { return parts.request.table.name; }, true},
          parts.request.run, parts.files, observer, waits, std::cout, report_error};
}

ProgressLines progress_of(RunParts& parts) {
  const WindowlessRequest& request = parts.request;
  return {parts.signals, request.quiet, request.run.rewrite.follow_symlinks, parts.connection, request.table.name,
          parts.files};
}

std::chrono::milliseconds pause_of(const RunParts& parts) {
  return std::chrono::milliseconds(parts.request.run.pause_milliseconds);
}

// With --from, the run folder being built, quoted; else empty.
std::string building_of(const RunParts& parts) {
  const RunRequest& request = parts.request.run;
  if (request.template_folder.empty()) return "";
  return "\"" + escape_control_bytes(request.run_folder) + "\"";
}

// The run, and its report whichever way it ends.
StepOutcome run(RunParts& parts) {
  ProgressLines progress = progress_of(parts);
  StoppableWaits waits(pause_of(parts), parts.signals, parts.request.quiet);
  bool interrupted = false;
  bool finished = false;
  const bool ran = run_guarded([&] {
    try {
      RunSession running = session_of(parts, progress, waits);
      running.run();
      finished = running.finished();
    } catch (const RunInterrupted&) {
      interrupted = true;
    }
  });
  StepOutcome outcome;
  outcome.tally = applied_tally(progress.done().begun);
  // A signal that comes once the run is done (its folder placed) stops
  // nothing: the run ends as done, so that a done folder is never answered
  // with the status of a stopped build.
  if (interrupted || (parts.signals.count() > 0 && !finished)) {
    // The names in it are written out already.
    std::cerr << "kelvane: " << stopped_run_report(progress.done().begun, progress.done().file_count, building_of(parts))
              << std::endl;
    outcome.end = RunEnd::kStopped;
    outcome.exit_status = parts.signals.exit_status();
    return outcome;
  }
  if (!ran) return outcome;
  // A run folder done before says so on its own, and nothing ran.
  outcome.summed_up = progress.done().rows_read;
  outcome.end = RunEnd::kDone;
  outcome.exit_status = kExitSuccess;
  return outcome;
}

// A stop during a dry run or a restore ends it with the signal's status.
void end_as_done_or_stopped(const RunParts& parts, bool done, StepOutcome& outcome) {
  if (done) outcome.end = RunEnd::kDone;
  if (parts.signals.count() > 0)
    outcome.exit_status = parts.signals.exit_status();
  else
    outcome.exit_status = done ? kExitSuccess : kExitRunFailed;
}

// Plans and prints; fails as the run would, having written nothing.
StepOutcome dry_run(RunParts& parts) {
  const WindowlessRequest& request = parts.request;
  ProgressLines progress = progress_of(parts);
  StoppableWaits waits(pause_of(parts), parts.signals, request.quiet);
  StepOutcome outcome;
  outcome.kind = RunKind::kDryRun;
  const bool done = run_guarded([&] {
    // With the report on standard output, the report is the dry run's
    // output; with the capture there, the capture is all it holds.
    std::ostream& out = request.run.capture_path == "-" ? std::cerr : parts.lines;
    // Each file's lines as it is planned: the plan of a million rows is
    // never held whole.
    RunTally planned;
    const auto file_shown = [&](const FileRecord& file) {
      add_planned_tally(file, planned);
      if (!request.quiet && request.run.report_path != "-") print_plan(file, out);
    };
    session_of(parts, progress, waits).dry_run([&](const RunRecord&) {
      outcome.tally = planned;
      out.flush();
      parts.signals.allow_exit_at_once(false);
    }, file_shown);
  });
  end_as_done_or_stopped(parts, done, outcome);
  return outcome;
}

StepOutcome restore(RunParts& parts) {
  const WindowlessRequest& request = parts.request;
  // A restore writes from its first file on.
  parts.signals.allow_exit_at_once(false);
  ProgressLines progress = progress_of(parts);
  StoppableWaits no_pause(std::chrono::milliseconds(0), parts.signals, request.quiet);
  const bool list_only = request.run.dry_run;
  StepOutcome outcome;
  outcome.kind = list_only ? RunKind::kRestoreList : RunKind::kRestore;
  const bool done = run_guarded([&] {
    session_of(parts, progress, no_pause).restore([&](const std::vector<RestoreOutcome>& outcomes) {
      outcome.tally.files +=
          print_restored(outcomes, list_only, list_only ? parts.lines : std::cerr, request.quiet);
    });
  });
  end_as_done_or_stopped(parts, done, outcome);
  return outcome;
}

// Reads the observations and writes their file; changes nothing.
StepOutcome observe(RunParts& parts) {
  const RunRequest& request = parts.request.run;
  const ObserveRequest asked{request.observe_path, request.observe_format, request.observe_instructions_path,
                             request.run_id};
  // The observations are the table's rows in order: a CSV table is walked
  // in its file, not copied into SQLite first.
  parts.connection.set_table_use(TableUse::kRowWalk);
  RunTable table{parts.connection, [&parts] { connect(parts); }, [&parts] { return parts.request.table.name; },
                 false};
  StepOutcome outcome;
  outcome.kind = RunKind::kObserve;
  const bool done = run_guarded([&] { outcome.tally.rows = observe_run(table, asked, parts.files, std::cout).observations; });
  end_as_done_or_stopped(parts, done, outcome);
  return outcome;
}

}  // namespace

StepOutcome run_steps(RunParts& parts) {
  const RunRequest& request = parts.request.run;
  // The observe run connects at its start: a table read by a connect made
  // here would be read again there, as a run reads the table afresh.
  if (!request.observe_path.empty()) return observe(parts);
  if (!run_guarded([&] { connect(parts); })) return {};
  if (request.restore) return restore(parts);
  if (request.dry_run) return dry_run(parts);
  return run(parts);
}

}  // namespace kelvane
