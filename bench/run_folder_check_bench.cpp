// The cost of checking run folders already built: `kelvane --verify -C
// runs/N`, and the resume (the build command of run N again, which answers
// "already done"), each against `sha256sum -c` of a list of the files the
// build wrote in that folder, and `kelvane --version` beside them for the
// share of the start-up. Each folder is one pair (the two whole processes
// right after each other, in turns), so that a busy moment slows both
// alike; a round sums the pairs of every folder, and the ratio quoted is
// the median of the rounds'. Goal: both at most 1.2 times.
// Usage: run_folder_check_bench KELVANE WORK FOLDERS [ROUNDS]
//   WORK holds template/, plan.sqlite, runs/1..FOLDERS and lists/N.sha256
//   (relative to runs/N).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "median.h"

extern char** environ;

namespace {

using kelvane::bench::median;

// The wall time of one run of `args` in `folder`, its output dropped; ends
// the benchmark where it fails, since a failed check measures nothing.
double seconds_of(std::vector<std::string> args, const std::string& folder) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::exit(1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string line;
    for (const std::string& arg : args) line.append(arg).append(" ");
    std::fprintf(stderr, "failed in %s: %s\n", folder.c_str(), line.c_str());
    std::exit(1);
  }
  return took.count();
}

struct Sums {
  double verify = 0, resume = 0, version = 0, sha256sum = 0;
};

// One round: every folder's processes, the order turned each folder.
Sums round_of(const std::string& kelvane, const std::string& work, int folders) {
  Sums sums;
  for (int n = 1; n <= folders; ++n) {
    const std::string run = std::to_string(n);
    std::string folder = work;
    folder.append("/runs/").append(run);
    std::string list = work;
    list.append("/lists/").append(run).append(".sha256");
    const auto verify = [&] { sums.verify += seconds_of({kelvane, "--verify", "-C", "runs/" + run}, work); };
    std::string database = "DB=";
    database.append(work).append("/plan.sqlite");
    const auto resume = [&] {
      sums.resume += seconds_of({kelvane, "--no-window", "--run=" + run, "--from=template", "-C", "runs/" + run,
                                 database, "CL=plan", "T=0", "GO", "!"},
                                work);
    };
    const auto sha = [&] { sums.sha256sum += seconds_of({"sha256sum", "-c", "--quiet", list}, folder); };
    const auto version = [&] { sums.version += seconds_of({kelvane, "--version"}, work); };
    if (n % 2 == 0) {
      sha(); verify(); resume(); version();
    } else {
      version(); resume(); verify(); sha();
    }
  }
  return sums;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: run_folder_check_bench KELVANE WORK FOLDERS [ROUNDS]\n");
    return 2;
  }
  const std::string kelvane = argv[1];
  const std::string work = argv[2];
  const int folders = std::atoi(argv[3]);
  const int rounds = argc > 4 ? std::atoi(argv[4]) : 5;
  std::vector<double> verify, resume, version;
  for (int r = 0; r < rounds; ++r) {
    const Sums sums = round_of(kelvane, work, folders);
    verify.push_back(sums.verify / sums.sha256sum);
    resume.push_back(sums.resume / sums.sha256sum);
    version.push_back(sums.version / sums.sha256sum);
    std::printf("round %d: sha256sum -c %.3f ms a folder; --verify %.2f, resume %.2f, --version %.2f times it\n", r + 1,
                sums.sha256sum / folders * 1e3, verify.back(), resume.back(), version.back());
  }
  std::printf("%d folders, median of %d rounds: --verify %.2f times sha256sum -c, the resume %.2f (goal at most 1.2 "
              "each); kelvane --version alone %.2f\n",
              folders, rounds, median(verify), median(resume), median(version));
  return 0;
}
