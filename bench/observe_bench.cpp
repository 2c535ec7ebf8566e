// The cost of --observe on a large output: a file of SIZE MiB (a listing's
// lines, each with a counter, a number with an E exponent, one with a D
// exponent, a date and a number) and OBSERVATIONS observations spread evenly
// over it, against cat of the same files (the output and the table) to
// /dev/null, pair by pair in wall time with the files in the page cache;
// and the peak memory of each run. Also the walk alone: one observation on
// the file's last line. Goals: at most 1.5 times cat; under 64 MiB.
// Usage: observe_bench KELVANE FOLDER [SIZE_MIB] [OBSERVATIONS] [--pairs N]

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

using Child = kelvane::bench::ChildResult;

// One run of `args` in `folder` to its end, its output dropped.
Child run(std::vector<std::string> args, const std::string& folder) {
  return kelvane::bench::run_child_in(std::move(args), folder, false);
}

// The output of about `mib` MiB; returns its number of lines.
long write_output(const std::string& path, long mib) {
  std::ofstream out(path, std::ios::binary);
  const long bytes = mib * 1024 * 1024;
  long written = 0;
  long line = 0;
  char text[128];
  while (written < bytes) {
    ++line;
    const int length = std::snprintf(text, sizeof text, "  %9ld  1.2345678E+02  -3.4500D-01  2024-01-15  %ld.25\n",
                                     line, line % 997);
    out.write(text, length);
    written += length;
  }
  return line;
}

void write_table(const std::string& path, long lines, long observations) {
  std::ofstream out(path, std::ios::binary);
  out << "name,fname,line,item\n";
  for (long i = 1; i <= observations; ++i) out << "o" << i << ",big.out," << (lines * i) / observations << ",2\n";
}

struct Figures {
  std::vector<double> ratios;
  long peak_kib = 0;
};

Figures pairs_of(const std::string& kelvane, const std::string& folder, const std::string& table, int pairs) {
  Figures figures;
  const std::vector<std::string> cat{"cat", "big.out", table};
  const std::vector<std::string> observe{kelvane, "--no-window", "-q", "DB=" + table, "--observe=values.csv", "GO"};
  run(cat, folder);  // the files into the page cache
  for (int i = 0; i < pairs; ++i) {
    const Child read = run(cat, folder);
    const Child observed = run(observe, folder);
    figures.ratios.push_back(observed.seconds / read.seconds);
    figures.peak_kib = std::max(figures.peak_kib, observed.max_rss_kib);
    std::printf("  pair %d: cat %.3f s, --observe %.3f s, ratio %.2f, peak %.1f MiB\n", i + 1, read.seconds,
                observed.seconds, observed.seconds / read.seconds, static_cast<double>(observed.max_rss_kib) / 1024.0);
  }
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: observe_bench KELVANE FOLDER [SIZE_MIB] [OBSERVATIONS] [--pairs N]\n");
    return 2;
  }
  const std::string kelvane = argv[1];
  const std::string folder = argv[2];
  std::vector<std::string> sizes;
  int pairs = 5;
  for (int i = 3; i < argc; ++i) {
    if (std::string(argv[i]) == "--pairs" && i + 1 < argc)
      pairs = std::atoi(argv[++i]);
    else
      sizes.emplace_back(argv[i]);
  }
  const long mib = !sizes.empty() ? std::atol(sizes[0].c_str()) : 1024;
  const long observations = sizes.size() > 1 ? std::atol(sizes[1].c_str()) : 100000;
  const long lines = write_output(folder + "/big.out", mib);
  write_table(folder + "/obs.csv", lines, observations);
  write_table(folder + "/last.csv", lines, 1);
  std::printf("%ld MiB, %ld lines, %ld observations:\n", mib, lines, observations);
  const Figures all = pairs_of(kelvane, folder, "obs.csv", pairs);
  std::printf("the walk alone, one observation on the last line:\n");
  const Figures walk = pairs_of(kelvane, folder, "last.csv", pairs);
  std::printf("median ratio %.2f (goal 1.5), peak %.1f MiB (goal under 64)\n", median(all.ratios),
              static_cast<double>(all.peak_kib) / 1024.0);
  std::printf("the walk alone: median ratio %.2f, peak %.1f MiB\n", median(walk.ratios),
              static_cast<double>(walk.peak_kib) / 1024.0);
  return 0;
}
