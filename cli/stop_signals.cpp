// The signal handler touches lock-free atomics and write(2) only, both safe
// in a handler; everything else happens in the run's own waits.
#include "stop_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string_view>

namespace kelvane {
namespace {

std::atomic<int> signal_count{0};
std::atomic<int> first_signal_number{0};
std::atomic<bool> exit_at_once_allowed{true};
int wake_pipe[2] = {-1, -1};
// poll() takes an int: a long pause is slept in pieces.
constexpr long long kLongestPoll = 60LL * 1000;

constexpr std::string_view kStoppedAtOnce =
    "kelvane: stopped at once by a second signal: nothing was changed, and no report was written.\n";

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

extern "C" void on_stop_signal(int number) {
  int expected = 0;
  first_signal_number.compare_exchange_strong(expected, number);
  const int saved_errno = errno;
  if (signal_count.fetch_add(1) >= 1 && exit_at_once_allowed.load()) {
    // The run's own message cannot be printed from here: this one says
    // what is true wherever an exit at once is allowed.
    (void)!::write(STDERR_FILENO, kStoppedAtOnce.data(), kStoppedAtOnce.size());
    _exit(128 + first_signal_number.load());
  }
  const char byte = 1;
  // A full pipe already wakes every sleeper: the byte may be dropped.
  (void)!::write(wake_pipe[1], &byte, 1);
  errno = saved_errno;
}

}  // namespace

StopSignals::StopSignals() {
  signal_count = 0;
  first_signal_number = 0;
  exit_at_once_allowed = true;
  if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  // Slow calls go on after the handler: the run notices the stop between
  // rows, not as a failed read.
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &action, &previous_interrupt_);
  ::sigaction(SIGTERM, &action, &previous_terminate_);
}

StopSignals::~StopSignals() {
  ::sigaction(SIGINT, &previous_interrupt_, nullptr);
  ::sigaction(SIGTERM, &previous_terminate_, nullptr);
  for (int& end : wake_pipe) {
    if (end >= 0) ::close(end);
    end = -1;
  }
}

int StopSignals::count() const { return signal_count.load(); }

int StopSignals::first_signal() const { return first_signal_number.load(); }

void StopSignals::allow_exit_at_once(bool allowed) { exit_at_once_allowed = allowed; }

void StopSignals::sleep(std::chrono::milliseconds interval) const {
  const auto end = std::chrono::steady_clock::now() + interval;
  for (;;) {
    if (count() > 0) return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    struct pollfd wake {wake_pipe[0], POLLIN, 0};
    ::poll(&wake, wake_pipe[0] >= 0 ? 1 : 0, static_cast<int>(std::min<long long>(left.count(), kLongestPoll)));
  }
}

}  // namespace kelvane
