// Keyed rows through the program, as a user runs it: the dry run shows each
// key with the line and item it resolved to, the run writes the same bytes as
// the ordinary rows would, a key that does not resolve fails with status 1
// naming the file and changes nothing, and the capture applies again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "process_test_kit.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace kelvane::testing;

const char* const kNamelist = "&time_control\r\n start_year = 2019, 2019,\r\n end_year = 2019, 2019,\r\n/\r\n"
                              "&domains\r\n dx = 3*0.5, 1.0D-03\r\n/";

class KeyedProcess : public ::testing::Test {
 protected:
  void SetUp() override { write_bytes(dir() / "namelist.input", kNamelist); }
  fs::path dir() const { return scratch_.path(); }
  ProcessOutcome run(const std::string& table, std::vector<std::string> more = {}) const {
    write_bytes(dir() / "plan.csv", "fname,line,item,cntnt,op,Key,SECTION\n" + table);
    ProcessSetup setup;
    setup.folder = dir();
    setup.arguments = {"--no-window", "DB=plan.csv", "T=0"};
    setup.arguments.insert(setup.arguments.end(), more.begin(), more.end());
    setup.arguments.push_back("GO");
    return run_to_end(KELVANE_EXECUTABLE, setup);
  }

  ScratchDir scratch_;
};

TEST_F(KeyedProcess, TheDryRunShowsTheKeyAndTheRunWritesOnlyItsItem) {
  // A D exponent under mul, past a repeat count, in a CR LF file without a
  // final line break.
  const std::string table = "namelist.input,,2,2020,,end_year,time_control\n"
                            "namelist.input,,3,0.5,mul,dx,Domains\n";
  const ProcessOutcome planned = run(table, {"--dry-run"});
  EXPECT_EQ(planned.exit_status, 0) << planned.err;
  EXPECT_EQ(planned.out,
            "namelist.input:3:2 (&time_control end_year): 2019 -> 2020\n"
            "namelist.input:6:3 (&Domains dx): 1.0D-03 -> 5.0D-04 (base 1.0D-03 from namelist.input)\n")
      << planned.out;
  const ProcessOutcome applied = run(table);
  EXPECT_EQ(applied.exit_status, 0) << applied.err;
  EXPECT_EQ(read_bytes(dir() / "namelist.input"),
            "&time_control\r\n start_year = 2019, 2019,\r\n end_year = 2019, 2020,\r\n/\r\n"
            "&domains\r\n dx = 3*0.5, 5.0D-04\r\n/");
}

TEST_F(KeyedProcess, AKeyThatDoesNotResolveFailsNamingTheFileAndChangesNothing) {
  const ProcessOutcome outcome = run("namelist.input,,2,2020,,end_yaer,time_control\n"
                                     "namelist.input,,1,9,,dx,domains\n"
                                     "namelist.input,,1,2020,,start_year,no_such_group\n");
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_NE(outcome.err.find("namelist.input: no key \"end_yaer\""), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("namelist.input: "), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("no_such_group"), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("3*0.5"), std::string::npos) << outcome.err;
  EXPECT_EQ(read_bytes(dir() / "namelist.input"), kNamelist);
  EXPECT_FALSE(fs::exists(dir() / "namelist.input.bak"));
}

TEST_F(KeyedProcess, TheCaptureOfKeyedRowsAppliesAgain) {
  const ProcessOutcome applied = run("namelist.input,,1,2021,,START_YEAR,time_control\n", {"--capture=back.csv"});
  ASSERT_EQ(applied.exit_status, 0) << applied.err;
  EXPECT_EQ(read_bytes(dir() / "back.csv"),
            "fname,line,item,cntnt,key,section\r\nnamelist.input,0,1,2019,START_YEAR,time_control\r\n");
  ProcessSetup setup;
  setup.folder = dir();
  setup.arguments = {"--no-window", "DB=back.csv", "T=0", "GO"};
  const ProcessOutcome back = run_to_end(KELVANE_EXECUTABLE, setup);
  EXPECT_EQ(back.exit_status, 0) << back.err;
  EXPECT_EQ(read_bytes(dir() / "namelist.input"), kNamelist);
}

}  // namespace
