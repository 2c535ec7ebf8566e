// The waits of a file rewrite and of a file's turn, kept behind an interface
// so that a window can keep repainting and answering while a run waits.
#pragma once

#include <chrono>
#include <filesystem>

#include "backup_copy.h"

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
  // Called last, once the pacing wait is over and the new file is complete
  // and flushed, just before it replaces the file: what must be durable
  // before the change (the file's backup) is made durable here. Nothing
  // unless overridden.
  virtual void before_replacing() {}

  static constexpr std::chrono::milliseconds kOtherRunPoll{100};
};

// The waits of `inner`, with the file's backup finished before the file is
// replaced: its write-back runs while the rewrite is planned and written.
class BackupFirstWaits : public RewriteWaits {
 public:
  BackupFirstWaits(RewriteWaits& inner, PendingBackup& backup) : inner_(inner), backup_(backup) {}

  void let_events_run() override { inner_.let_events_run(); }
  void wait_pacing_tick() override { inner_.wait_pacing_tick(); }
  void wait_for_other_run(const std::filesystem::path& file) override { inner_.wait_for_other_run(file); }
  void before_replacing() override {
    inner_.before_replacing();
    backup_.finish_before_replacing();
  }

 private:
  RewriteWaits& inner_;
  PendingBackup& backup_;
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
