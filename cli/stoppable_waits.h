// The waits of a run without a window: sleeps that wake for Ctrl+C or
// SIGTERM, and a line on stderr while another run has a file's turn.
#pragma once

#include <chrono>
#include <filesystem>

#include "rewrite_waits.h"
#include "stop_signals.h"

namespace kelvane {

// Sleeps, waking for a stop; while another run has a file's turn, says so
// once on stderr (not when `quiet`). After a second stop signal every wait
// gives the run up by throwing RunInterrupted.
class StoppableWaits : public RewriteWaits {
 public:
  StoppableWaits(std::chrono::milliseconds pause, const StopSignals& signals, bool quiet)
      : pause_(pause), signals_(signals), quiet_(quiet) {}

  // Called with the new content complete and the file not yet replaced.
  void let_events_run() override { give_up_after_second_signal(); }
  void wait_pacing_tick() override;
  void wait_for_other_run(const std::filesystem::path& file) override;

 private:
  void give_up_after_second_signal() const;

  std::chrono::milliseconds pause_;
  const StopSignals& signals_;
  bool quiet_;
  std::filesystem::path announced_;  // the file last said to be waited for
};

}  // namespace kelvane
