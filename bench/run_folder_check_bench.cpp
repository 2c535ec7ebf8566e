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

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.h"
#include "median.h"


namespace {

using kelvane::bench::median;

double seconds_of(std::vector<std::string> args, const std::string& folder) {
  return kelvane::bench::quiet_child_seconds(std::move(args), folder);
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
