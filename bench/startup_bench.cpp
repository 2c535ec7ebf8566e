// The cost of starting `kelvane`: `kelvane --version` against a C++ hello
// world that prints with iostream, in CPU time (user and system, from the
// kernel's account of each child), measured pair by pair so that a busy
// machine slows both alike. Goal: at most 1.3 times.
// Usage: startup_bench KELVANE HELLO [--pairs N]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "median.h"

extern char** environ;

namespace {

using kelvane::bench::median;

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// The CPU time of one run of `program` with `argument`, its output dropped.
double cpu_seconds(const std::string& program, const char* argument) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string path = program;
  std::string word = argument;
  char* argv[] = {path.data(), word.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", path.c_str());
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", path.c_str());
    std::exit(1);
  }
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: startup_bench KELVANE HELLO [--pairs N]\n");
    return 2;
  }
  const std::string kelvane = argv[1];
  const std::string hello = argv[2];
  int pairs = 400;
  if (argc == 5 && std::string(argv[3]) == "--pairs") pairs = std::atoi(argv[4]);
  // The kernel counts CPU time in ticks: one pair alone says little, the
  // sums over many pairs run side by side say how the two compare.
  double kelvane_total = 0;
  double hello_total = 0;
  std::vector<double> kelvane_runs;
  std::vector<double> hello_runs;
  for (int i = 0; i < pairs; ++i) {
    const double k = cpu_seconds(kelvane, "--version");
    const double h = cpu_seconds(hello, "--version");
    kelvane_total += k;
    hello_total += h;
    kelvane_runs.push_back(k);
    hello_runs.push_back(h);
  }
  std::printf("kelvane --version: %.3f ms CPU (median %.3f), hello world: %.3f ms (median %.3f), over %d pairs\n",
              kelvane_total / pairs * 1e3, median(kelvane_runs) * 1e3, hello_total / pairs * 1e3,
              median(hello_runs) * 1e3, pairs);
  std::printf("ratio of the sums: %.2f (goal at most 1.3)\n", hello_total > 0 ? kelvane_total / hello_total : 0.0);
  return 0;
}
