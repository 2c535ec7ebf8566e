// The waits without a window: a plain sleep.
#include "rewrite_waits.h"

#include <thread>

namespace kelvane {

void RewriteWaits::wait_for_other_run(const std::filesystem::path& /*file*/) {
  std::this_thread::sleep_for(kOtherRunPoll);
}

void SleepWaits::wait_pacing_tick() {
  // sleep_for blocks without using the processor and returns at once for a
  // zero or negative interval.
  std::this_thread::sleep_for(interval_);
}

}  // namespace kelvane
