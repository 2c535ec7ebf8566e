// The waits of a file rewrite and of a file's turn, kept behind an interface
// so that a window can keep repainting and answering while a run waits.
#pragma once

#include <chrono>
#include <filesystem>

namespace kelvane {

class RewriteWaits {
 public:
  virtual ~RewriteWaits() = default;

  // Lets whatever is pending run once; called when the new content is
  // complete, before the pacing wait.
  virtual void let_events_run() = 0;
  // Blocks (never spins) until one pacing interval has passed.
  virtual void wait_pacing_tick() = 0;
  // Another run holds the turn of `file`: blocks for about kOtherRunPoll,
  // letting events run, before the lock is tried again. Sleeps unless
  // overridden.
  virtual void wait_for_other_run(const std::filesystem::path& file);

  static constexpr std::chrono::milliseconds kOtherRunPoll{100};
};

// For tests and runs without a window: sleeps for the interval.
class SleepWaits : public RewriteWaits {
 public:
  explicit SleepWaits(std::chrono::milliseconds interval) : interval_(interval) {}

  void let_events_run() override {}
  void wait_pacing_tick() override;

 private:
  std::chrono::milliseconds interval_;
};

}  // namespace kelvane
