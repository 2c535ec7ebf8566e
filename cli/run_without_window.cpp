// The unattended sequence without a window, in its parts: the request read
// from the command line, the database checked and the run made
// (windowless_steps.h), and the summary printed, with the exit status
// saying which step failed.
#include "run_without_window.h"

#include <chrono>
#include <iostream>

#include "exit_status.h"
#include "line_prefix.h"
#include "plain_error_report.h"
#include "run_summary.h"
#include "stop_signals.h"
#include "verify_command.h"
#include "windowless_request.h"
#include "windowless_steps.h"

namespace kelvane {
namespace {

// The run's last line, however it ended; none with -q.
void print_summary(const StepOutcome& outcome, std::chrono::steady_clock::time_point started) {
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
  std::cerr << run_summary(outcome.kind, outcome.end, outcome.tally, took) << std::endl;
}

}  // namespace

int run_without_window(const CommandLine& line, FileSystem& files) {
  StopSignals signals;
  if (line.refused != Refusal::kNone) {
    report_error(line.refusal);
    return kExitBadOption;
  }
  // Standard output's own lines, named like those on stderr; the report
  // and the capture written there stay as they are.
  LinePrefixBuffer prefixed(std::cout.rdbuf(), run_folder_prefix(line));
  std::ostream lines(&prefixed);
  if (line.verify) return verify_command(files, line.request.manifest_path, lines, std::cerr, line.quiet, &signals);
  // Options that ask for no run leave nothing to sum up.
  if (const auto refusal = windowless_refusal(line)) {
    std::cerr << "kelvane: " << *refusal << std::endl;
    return kExitBadOption;
  }
  const auto started = std::chrono::steady_clock::now();
  WindowlessRequest request = read_windowless_request(line, files);
  Connection connection{files};
  RunParts parts{signals, files, request, connection, lines};
  const StepOutcome outcome = run_steps(parts);
  if (!request.quiet && outcome.summed_up) print_summary(outcome, started);
  return outcome.exit_status;
}

}  // namespace kelvane
