// Ctrl+C and SIGTERM during a run without a window: the first asks the run
// to stop between two rows, as "Stop" in the window does; a second ends it
// at once, at the next wait, with the file in work left as it was. The
// handler only counts and wakes a sleeper (a self-pipe), so it is safe
// whatever the run was doing when the signal came.
#pragma once

#include <chrono>
#include <csignal>

#include "errors.h"

namespace kelvane {

// Thrown from a wait after the second signal: the rewrite in work is given
// up (its temporary file removed, the file as before).
class RunInterrupted : public StopError {
 public:
  RunInterrupted() : StopError("run interrupted") {}
};

// Installed for its lifetime; one at a time.
class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // How many of SIGINT and SIGTERM came so far.
  int count() const;
  // The first that came, 0 while none did.
  int first_signal() const;
  // The exit status a stopped process reports: 128 and the signal's number.
  int exit_status() const { return 128 + first_signal(); }

  // Where nothing is being written, a second signal may end the process at
  // once, from the handler, with the exit status above and a line on stderr
  // that says nothing was changed.
  void allow_exit_at_once(bool allowed);

  // Sleeps for `interval`, or until a signal comes (at once if one came).
  void sleep(std::chrono::milliseconds interval) const;

 private:
  struct sigaction previous_interrupt_ {};
  struct sigaction previous_terminate_ {};
};

}  // namespace kelvane
