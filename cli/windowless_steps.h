// The steps of a run without a window once its request is read: the
// database checked and connected, then the run, the dry run or the restore through
// the run session, as the window's. Each step says how it ended, for the
// exit status and the summary line.
#pragma once

#include <ostream>

#include "connection.h"
#include "exit_status.h"
#include "file_system.h"
#include "run_summary.h"
#include "stop_signals.h"
#include "windowless_request.h"

namespace kelvane {

struct StepOutcome {
  int exit_status = kExitRunFailed;
  // A database that cannot be opened is summed up as a failed run,
  // whichever was asked.
  RunKind kind = RunKind::kRun;
  RunEnd end = RunEnd::kFailed;
  RunTally tally;
  // False for a run folder done before: it says so on its own.
  bool summed_up = true;
};

// What every step works with. `files` is the run's file system, chosen by
// the program; `lines` takes the lines a dry run or a restore list prints
// on standard output, which is otherwise left for the report and the
// capture.
struct RunParts {
  StopSignals& signals;
  FileSystem& files;
  WindowlessRequest& request;
  Connection& connection;
  std::ostream& lines;
};

// Connects, then runs, plans or restores, as the request asks.
StepOutcome run_steps(RunParts& parts);

}  // namespace kelvane
