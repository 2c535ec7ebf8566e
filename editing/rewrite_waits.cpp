// The waits of a rewrite when there is no window: a plain sleep.
#include "rewrite_waits.h"

#include <thread>

namespace kelvane {

void SleepWaits::wait_pacing_tick() {
  // sleep_for blocks without using the processor and returns at once for a
  // zero or negative interval.
  std::this_thread::sleep_for(interval_);
}

}  // namespace kelvane
