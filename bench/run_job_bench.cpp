// The cost of one job of a batch against the size of the batch: a
// `kelvane --run=ID` run of 10 rows over two small files, in place with
// T=0, against a table of many runs (big/) and against a table holding only
// that run's rows (small/), whole processes in pairs, the order turned each
// pair, the files written afresh and their backups removed before each run.
// The ratio quoted is the median of the pairs'. Goal: at most 1.2 times.
// Usage: run_job_bench KELVANE WORK RUN [PAIRS]
//   WORK holds big/ and small/, each with plan.sqlite (table plan) and the
//   files a.par and b.par its rows name.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "median.h"


namespace {

using kelvane::bench::median;

// The parameter files as they were before any run: 10 lines each.
void write_fresh_files(const std::string& folder) {
  for (const char* name : {"a.par", "b.par"}) {
    const std::string path = folder + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int line = 1; line <= 10; ++line) out << 'p' << line << " 1.0 2.0 3.0\n";
    ::unlink((path + ".bak").c_str());
  }
}

// The wall time of the job in `folder`, its output dropped; ends the
// benchmark where it fails, since a failed run measures nothing.
double job_seconds(const std::string& kelvane, const std::string& folder, const std::string& run) {
  std::vector<std::string> args = {kelvane, "--no-window", "--run=" + run, "DB=" + folder + "/plan.sqlite",
                                   "CL=plan", "T=0", "GO", "!"};
  return kelvane::bench::quiet_child_seconds(std::move(args), folder);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: run_job_bench KELVANE WORK RUN [PAIRS]\n");
    return 2;
  }
  const std::string kelvane = argv[1];
  const std::string big = std::string(argv[2]) + "/big";
  const std::string small = std::string(argv[2]) + "/small";
  const std::string run = argv[3];
  const int pairs = argc > 4 ? std::atoi(argv[4]) : 7;
  // A first run of each, unmeasured, so that both tables are in the page cache.
  for (const std::string& folder : {big, small}) {
    write_fresh_files(folder);
    job_seconds(kelvane, folder, run);
  }
  std::vector<double> ratios;
  for (int pair = 0; pair < pairs; ++pair) {
    write_fresh_files(big);
    write_fresh_files(small);
    double big_seconds = 0;
    double small_seconds = 0;
    if (pair % 2 == 0) {
      big_seconds = job_seconds(kelvane, big, run);
      small_seconds = job_seconds(kelvane, small, run);
    } else {
      small_seconds = job_seconds(kelvane, small, run);
      big_seconds = job_seconds(kelvane, big, run);
    }
    ratios.push_back(big_seconds / small_seconds);
    std::printf("pair %d: the small table %.2f ms, the big one %.2f times it\n", pair + 1, small_seconds * 1e3,
                ratios.back());
  }
  std::printf("median of %d pairs: a --run=%s job against the big table %.2f times the same job against the small "
              "one (goal at most 1.2)\n",
              pairs, run.c_str(), median(ratios));
  return 0;
}
