// What the fuzz benchmarks share: one run of the tool as a child process,
// stopped at the hang limit, and the bounds every run must hold. A breach
// is printed as it is met, naming the bound, its limit, the figure measured
// and the input, so that a failed test says which bound failed and where.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace kelvane::bench {

// A run still going after this is taken for a hang and stopped.
inline constexpr std::chrono::seconds kHangLimit{30};

struct FuzzOutcome {
  int exit_status = -1;  // -1: ended by a signal
  int signal = 0;
  bool hung = false;
  double seconds = 0;
  long max_rss_kib = 0;
};

// Runs `args` (the program first) in `folder`, reading nothing and its
// output dropped, until it ends or the hang limit stops it.
inline FuzzOutcome run_fuzz_case(std::vector<std::string> args, const std::filesystem::path& folder) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  // fork, not posix_spawn: a child that shares this process's memory until
  // its exec takes this process's peak as its own, and the peak of a run
  // would read as the benchmark's.
  const pid_t pid = ::fork();
  if (pid < 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::exit(1);
  }
  if (pid == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    const int null_in = ::open("/dev/null", O_RDONLY);
    const int null_out = ::open("/dev/null", O_WRONLY);
    ::dup2(null_in, 0);
    ::dup2(null_out, 1);
    ::dup2(null_out, 2);
    ::execve(argv[0], argv.data(), environ);
    ::_exit(127);
  }
  FuzzOutcome outcome;
  int status = 0;
  struct rusage usage {};
  while (::wait4(pid, &status, WNOHANG, &usage) != pid) {
    if (std::chrono::steady_clock::now() - start > kHangLimit && !outcome.hung) {
      outcome.hung = true;
      ::kill(pid, SIGKILL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  outcome.max_rss_kib = usage.ru_maxrss;
  if (WIFEXITED(status)) outcome.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

// The bounds of one fuzz, run by run: no crash, no run past the hang limit
// ("time"), none past the memory limit, no file changed that the run had to
// leave as it was.
class FuzzBounds {
 public:
  explicit FuzzBounds(long memory_limit_mib) : memory_limit_mib_(memory_limit_mib) {}

  // One run of `input`, such as "case 16 (16 MiB of [), resume".
  void check_run(const std::string& input, const FuzzOutcome& outcome) {
    if (outcome.signal != 0 && !outcome.hung)
      breach("no crash", "no signal", "signal " + std::to_string(outcome.signal), input);
    if (outcome.hung)
      breach("time", hang_limit_text(),
             "still running at " + seconds_text(outcome.seconds) + ", stopped", input);
    const double mib = static_cast<double>(outcome.max_rss_kib) / 1024;
    if (mib >= static_cast<double>(memory_limit_mib_))
      breach("memory", std::to_string(memory_limit_mib_) + " MiB", mib_text(mib), input);
    if (outcome.max_rss_kib > peak_kib_) {
      peak_kib_ = outcome.max_rss_kib;
      peak_input_ = input;
    }
    if (outcome.seconds > slowest_) {
      slowest_ = outcome.seconds;
      slowest_input_ = input;
    }
  }

  // What a run changed of the files it had to leave as they were; nothing
  // when `changed` is empty.
  void check_files(const std::string& input, const std::string& changed) {
    if (!changed.empty()) breach("no file changed", "none changed", changed, input);
  }

  // Prints the peak and the slowest run, then each bound that failed with
  // how often; 0 when every bound held, 1 otherwise.
  int finish() const {
    std::printf("peak memory of one run: %s (%s); slowest run: %s (%s)\n",
                mib_text(static_cast<double>(peak_kib_) / 1024).c_str(), peak_input_.c_str(),
                seconds_text(slowest_).c_str(), slowest_input_.c_str());
    if (breaches_.empty()) {
      std::printf("every bound held: no crash, time under %s a run, memory under %ld MiB, no file changed\n",
                  hang_limit_text().c_str(), memory_limit_mib_);
      return 0;
    }
    std::printf("FAILED bounds:");
    for (const auto& [bound, count] : breaches_)
      std::printf(" %s (%zu %s)", bound.c_str(), count, count == 1 ? "run" : "runs");
    std::printf("\n");
    return 1;
  }

 private:
  static std::string hang_limit_text() { return std::to_string(kHangLimit.count()) + " s"; }

  static std::string mib_text(double mib) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", mib);
    return text;
  }

  static std::string seconds_text(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
  }

  void breach(const std::string& bound, const std::string& limit, const std::string& measured,
              const std::string& input) {
    ++breaches_[bound];
    std::printf("FAILED bound \"%s\": limit %s, measured %s; input %s\n", bound.c_str(), limit.c_str(),
                measured.c_str(), input.c_str());
    std::fflush(stdout);
  }

  long memory_limit_mib_;
  std::map<std::string, std::size_t> breaches_;
  long peak_kib_ = 0;
  std::string peak_input_;
  double slowest_ = 0;
  std::string slowest_input_;
};

}  // namespace kelvane::bench
