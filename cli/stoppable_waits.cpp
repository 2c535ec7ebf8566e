// Sleeping waits that a stop signal cuts short.
#include "stoppable_waits.h"

#include <iostream>

namespace kelvane {

void StoppableWaits::wait_pacing_tick() {
  give_up_after_second_signal();
  // After a stop the row in work ends without its pause.
  signals_.sleep(pause_);
  give_up_after_second_signal();
}

void StoppableWaits::wait_for_other_run(const std::filesystem::path& file) {
  // The file's turn has not begun: a stop need not wait for it.
  if (signals_.count() > 0) throw RunInterrupted();
  if (file != announced_ && !quiet_) {
    std::cerr << "kelvane: waiting for another run on " << file.string() << std::endl;
    announced_ = file;
  }
  signals_.sleep(kOtherRunPoll);
}

void StoppableWaits::give_up_after_second_signal() const {
  if (signals_.count() >= 2) throw RunInterrupted();
}

}  // namespace kelvane
