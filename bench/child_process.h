// For the benchmarks that time other programs, and themselves, as whole
// processes: wall time and peak resident memory of one run to its end.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace kelvane::bench {

struct ChildResult {
  double seconds = 0;
  long max_rss_kib = 0;
};

// Runs a program to its end; exits the benchmark when it cannot start or fails.
inline ChildResult run_child(std::vector<std::string> args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  ::sync();  // so that the previous run's write-back does not land on this one
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::exit(1);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed\n", argv[0]);
    std::exit(1);
  }
  return {took.count(), usage.ru_maxrss};
}

// One run of `args` in `folder` (the current one when empty) to its end,
// its standard output dropped, and its standard error too where asked; ends
// the benchmark where it fails, since a failed run measures nothing.
inline ChildResult run_child_in(std::vector<std::string> args, const std::string& folder, bool drop_errors) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (drop_errors) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string line;
    for (const std::string& arg : args) line.append(arg).append(" ");
    std::fprintf(stderr, "failed in %s: %s\n", folder.empty() ? "." : folder.c_str(), line.c_str());
    std::exit(1);
  }
  return {took.count(), usage.ru_maxrss};
}

// The wall time of one quiet run of `args` in `folder`.
inline double quiet_child_seconds(std::vector<std::string> args, const std::string& folder) {
  return run_child_in(std::move(args), folder, true).seconds;
}

// This benchmark's own program, to run its measured part as a child.
inline std::string self_path() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

}  // namespace kelvane::bench
