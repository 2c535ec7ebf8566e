// The waits of a run in the window: the pacing wait blocks in an event loop
// until Timer1 has ticked, so the window keeps painting and answering while
// a run waits between rewrites.
#pragma once

#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "rewrite_waits.h"

class EventLoopWaits : public kelvane::RewriteWaits {
 public:
  // `timer`: the pacing timer, whose tick sets `semaphore` to 1 before this
  // class's own connection runs. `announce`: told which file another run
  // holds while this one waits for its turn.
  EventLoopWaits(QTimer& timer, std::int32_t& semaphore,
                 std::function<void(const std::filesystem::path&)> announce);

  // The pause that spaces the rewrites, the timer's interval; 0 for none.
  std::int32_t pause_milliseconds() const { return timer_.interval(); }
  bool paced() const { return pause_milliseconds() > 0; }

  void let_events_run() override;
  void wait_pacing_tick() override;
  void wait_for_other_run(const std::filesystem::path& file) override;

 private:
  QTimer& timer_;
  std::int32_t& semaphore_;
  std::function<void(const std::filesystem::path&)> announce_;
};
