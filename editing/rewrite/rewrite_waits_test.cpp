// The sleeping pacing wait: it lasts the interval and leaves the processor
// alone meanwhile.
#include "rewrite_waits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

namespace kelvane {
namespace {

TEST(SleepWaitsTest, BlocksForTheIntervalWithoutSpinning) {
  for (const int ms : {0, 120}) {
    SCOPED_TRACE(ms);
    SleepWaits waits{std::chrono::milliseconds(ms)};
    const auto wall_start = std::chrono::steady_clock::now();
    const std::clock_t cpu_start = std::clock();
    waits.let_events_run();
    waits.wait_pacing_tick();
    const double cpu_ms = 1000.0 * static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    EXPECT_GE(std::chrono::steady_clock::now() - wall_start, std::chrono::milliseconds(ms));
    // Spinning would use the whole interval; a sleep uses next to nothing.
    EXPECT_LT(cpu_ms, 30.0);
  }
}

}  // namespace
}  // namespace kelvane
