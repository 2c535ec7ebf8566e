// `kelvane` as a whole process against what a careless user or an attacker
// hands it, where only a whole process shows the fault: signals during the
// check and during --verify's hashing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "file_bytes.h"
#include "process_test_kit.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace kelvane::testing;

// A file of `size` bytes that takes no room: its first line, then NULs.
void write_sparse(const fs::path& path, const std::string& first_line, std::uintmax_t size) {
  write_bytes(path, first_line);
  fs::resize_file(path, size);
}

// Waits until the process has `path` open: it is reading it.
bool wait_until_open(const KelvaneProcess& process, const fs::path& path) {
  return process.wait_for_open_files(
      [&](const std::vector<fs::path>& open) { return std::find(open.begin(), open.end(), path) != open.end(); });
}

constexpr std::uintmax_t kBig = std::uintmax_t{8} << 30;

class Hostile : public ::testing::Test {
 protected:
  ProcessSetup setup(std::vector<std::string> arguments) const {
    ProcessSetup made;
    made.folder = scratch_.path();
    made.arguments = std::move(arguments);
    return made;
  }

  ScratchDir scratch_;
};

// The check hashes an 8 GiB file for the manifest; two Ctrl+C while it
// does: the hashing stops at the first, the second does not cut the run
// short, and the run ends as the first promised: the message, the report,
// nothing changed.
TEST_F(Hostile, SignalsDuringTheCheckEndWithTheMessageAndTheReport) {
  write_sparse(scratch_ / "big.par", "a 1\n", kBig);
  write_bytes(scratch_ / "small.par", "b 2\n");
  write_bytes(scratch_ / "plan.csv", "fname,line,item,cntnt\nbig.par,1,1,9\nsmall.par,1,1,9\n");
  KelvaneProcess process(KELVANE_EXECUTABLE,
                         setup({"DB=plan.csv", "T=0", "--manifest=run.json", "--report=report.csv", "GO"}));
  ASSERT_TRUE(wait_until_open(process, scratch_ / "big.par"));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto signalled = std::chrono::steady_clock::now();
  process.send(SIGINT);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  process.send(SIGINT);
  EXPECT_EQ(process.wait(), 130) << process.standard_error();
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(5));
  EXPECT_NE(process.standard_error().find("The run stopped"), std::string::npos) << process.standard_error();
  EXPECT_NE(read_bytes(scratch_ / "report.csv").find("big.par,1,1,1,9,not reached"), std::string::npos)
      << read_bytes(scratch_ / "report.csv");
  EXPECT_EQ(fs::file_size(scratch_ / "big.par"), kBig);
  EXPECT_EQ(read_bytes(scratch_ / "small.par"), "b 2\n");
  EXPECT_FALSE(fs::exists(scratch_ / "big.par.bak"));
  EXPECT_FALSE(fs::exists(scratch_ / "small.par.bak"));
  // A manifest whose files were not all hashed would tell --verify wrong.
  EXPECT_FALSE(fs::exists(scratch_ / "run.json"));
}

// Whether the process has its own handler for `signal_number` yet.
bool catches(const KelvaneProcess& process, int signal_number) {
  std::ifstream status("/proc/" + std::to_string(process.pid()) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("SigCgt:")) return (std::stoull(line.substr(7), nullptr, 16) >> (signal_number - 1)) & 1U;
  return false;
}

// Two Ctrl+C while a long table is still read: the second ends the run at
// once, and stderr says what became of it; nothing is changed.
TEST_F(Hostile, TwoSignalsWhileTheTableIsReadEndWithAMessage) {
  write_bytes(scratch_ / "p.par", "a 1\n");
  std::string table = "fname,line,item,cntnt\n";
  for (int row = 0; row < 300000; ++row) table += "p.par,1,1," + std::to_string(row) + "\n";
  write_bytes(scratch_ / "plan.csv", table);
  KelvaneProcess process(KELVANE_EXECUTABLE, setup({"DB=plan.csv", "T=0", "--report=report.csv", "GO"}));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!catches(process, SIGINT) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  ASSERT_TRUE(catches(process, SIGINT));
  process.send(SIGINT);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  process.send(SIGINT);
  EXPECT_EQ(process.wait(), 130) << process.standard_error();
  // Either the read ended first, and the run stopped as the first asked, or
  // the second ended it at once; both say so.
  const std::string err = process.standard_error();
  EXPECT_TRUE(err.find("kelvane: stopped at once by a second signal: nothing was changed") != std::string::npos ||
              err.find("The run stopped") != std::string::npos)
      << err;
  EXPECT_EQ(read_bytes(scratch_ / "p.par"), "a 1\n");
}

// Started in a folder removed since the shell entered it: every run ends
// with one clear error; --version still answers.
TEST_F(Hostile, AWorkingFolderThatWasRemovedIsNamed) {
  write_bytes(scratch_ / "plan.csv", "fname,line,item,cntnt\np.par,1,1,9\n");
  fs::create_directory(scratch_ / "gone");
  const std::string database = "DB=" + (scratch_ / "plan.csv").string();
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{database, "T=0", "GO"}, {database, "--dry-run", "GO"}, {"--verify", "--manifest=m.json"}}) {
    SCOPED_TRACE(arguments.front());
    ProcessSetup removed = setup({"-c", "rmdir \"$PWD\" && exec \"$0\" \"$@\"", KELVANE_EXECUTABLE});
    removed.folder = scratch_ / "gone";
    removed.arguments.insert(removed.arguments.end(), arguments.begin(), arguments.end());
    const ProcessOutcome outcome = run_to_end("/bin/sh", removed);
    EXPECT_EQ(outcome.exit_status, 2) << outcome.err;
    EXPECT_NE(outcome.err.find("the working folder no longer exists"), std::string::npos) << outcome.err;
    fs::create_directory(scratch_ / "gone");
  }
  ProcessSetup version = setup({"-c", "rmdir \"$PWD\" && exec \"$0\" --version", KELVANE_EXECUTABLE});
  version.folder = scratch_ / "gone";
  EXPECT_EQ(run_to_end("/bin/sh", version).exit_status, 0);
}

// One Ctrl+C stops --verify's hashing at once.
TEST_F(Hostile, OneSignalStopsTheHashingOfVerify) {
  write_sparse(scratch_ / "big.par", "a 1\n", kBig);
  write_bytes(scratch_ / "run.json", R"({"files": [{"fname": "big.par", "after_sha256": null}]})");
  KelvaneProcess process(KELVANE_EXECUTABLE, setup({"--verify", "--manifest=run.json"}));
  ASSERT_TRUE(wait_until_open(process, scratch_ / "big.par"));
  const auto signalled = std::chrono::steady_clock::now();
  process.send(SIGINT);
  EXPECT_EQ(process.wait(), 130) << process.standard_error();
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(2));
  EXPECT_NE(process.standard_error().find("--verify stopped"), std::string::npos) << process.standard_error();
}

// Out of memory on each path without a window: the process is started with
// 32 MiB of address space (a run of a small table needs 12 here), against
// inputs that need far more, and every path ends with the words and status
// 1, never an abort, the parameter file and the template untouched and no
// run folder left.
TEST_F(Hostile, OutOfMemoryIsReportedInWordsOnEveryPath) {
  constexpr int kRows = 100000;
  std::string lines;
  std::string table = "fname,line,item,cntnt,note\n";
  for (int line = 1; line <= kRows; ++line) {
    lines += "a 1\n";
    table += "p.par," + std::to_string(line) + ",1,3," + std::string(60, 'n') + '\n';
  }
  write_bytes(scratch_ / "p.par", lines);
  fs::create_directory(scratch_ / "tmpl");
  write_bytes(scratch_ / "tmpl" / "p.par", lines);
  // 7 MiB of table, which takes some 150 MiB once read; 15 MiB of manifest, read whole.
  write_bytes(scratch_ / "big.csv", table);
  write_bytes(scratch_ / "kelvane-run.json", "{\"note\": \"" + std::string(std::size_t{15} << 20, 'x') + "\"}");
  const std::vector<std::string> cases[] = {
      {"--verify"},
      {"DB=big.csv", "T=0", "GO"},
      {"DB=big.csv", "--dry-run", "GO"},
      {"-C", "run1", "--from=tmpl", "DB=big.csv", "T=0", "GO"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    SCOPED_TRACE(arguments.at(arguments.size() > 1 ? arguments.size() - 2 : 0));
    ProcessSetup capped = setup(arguments);
    capped.address_space_bytes = std::uint64_t{32} << 20;
    const ProcessOutcome outcome = run_to_end(KELVANE_EXECUTABLE, capped);
    EXPECT_EQ(outcome.exit_status, 1) << outcome.err;
    EXPECT_NE(outcome.err.find("kelvane: out of memory"), std::string::npos) << outcome.err;
    EXPECT_EQ(read_bytes(scratch_ / "p.par"), lines);
    EXPECT_EQ(read_bytes(scratch_ / "tmpl" / "p.par"), lines);
    EXPECT_FALSE(fs::exists(scratch_ / "run1"));
  }
  // The same table with room enough: the cap, not the input, ran out.
  ProcessSetup roomy = setup({"DB=big.csv", "--dry-run", "-q", "GO"});
  roomy.address_space_bytes = std::uint64_t{1} << 30;
  const ProcessOutcome roomy_outcome = run_to_end(KELVANE_EXECUTABLE, roomy);
  EXPECT_EQ(roomy_outcome.exit_status, 0) << roomy_outcome.err;
}

}  // namespace
