// A run without a window's share of the command line: the database path as
// the run opens it, where a relative one was looked for, the table, the
// request's origin, and what asks for no run.
#include "windowless_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault_injecting_files.h"
#include "usage.h"

namespace kelvane {
namespace {

using testing::FaultInjectingFiles;
using Arguments = std::vector<std::string>;

// Feeds argument lists through the real command line parser and checks what a run without a window
// makes of them: the database path and its origin text, the table, the request's origin, the
// refusals and the line prefix. The fixture serves the tests that need a working folder, which it
// sets to /start in a substitute file system. The refusal and prefix tests use no file system, so
// they stand outside it.
class WindowlessRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files_.add_folder("/start");
    // A fatal check, since every expected origin text ends in this folder and would fail for the
    // wrong reason without it.
    ASSERT_EQ(files_.change_folder("/start"), 0);
  }
  WindowlessRequest read(const Arguments& arguments) {
    return read_windowless_request(read_command_line(arguments), files_);
  }

  FaultInjectingFiles files_;
};

// Backslashes turn into slashes in each path, but only --from makes a relative one whole:
// plans\plan.csv becomes plans/plan.csv and then /start/plans/plan.csv. With -C the origin still
// shows /start, because reading the request does not enter the folder; an absolute path stays as
// it is.
TEST_F(WindowlessRequestTest, TheDatabasePathIsAsTheRunOpensIt) {
  const struct {
    const char* name;
    Arguments arguments;
    std::string path;
    std::string origin;
  } cases[] = {
      {"as given", {"DB=plans/plan.csv", "GO"}, "plans/plan.csv",
       "; a relative DB= is taken from the working folder (/start)"},
      {"written on Windows", {"DB=plans\\plan.csv", "GO"}, "plans/plan.csv",
       "; a relative DB= is taken from the working folder (/start)"},
      {"none", {"GO"}, "", "; a relative DB= is taken from the working folder (/start)"},
      {"the window's word for none", {"DB=?", "GO"}, "", "; a relative DB= is taken from the working folder (/start)"},
      {"from the folder of -C", {"-C", "runs/7", "DB=plan.csv", "GO"}, "plan.csv",
       "; a relative DB= is taken from the folder of -C (/start)"},
      {"made whole for a run folder", {"-C", "runs/7", "--from=template", "DB=plans\\plan.csv", "GO"},
       "/start/plans/plan.csv",
       "; a relative DB= is taken from the folder kelvane was started in (/start), not from the run folder, "
       "which --from is to build"},
      {"whole already", {"-C", "runs/7", "--from=template", "DB=/data/plan.csv", "GO"}, "/data/plan.csv",
       "; a relative DB= is taken from the folder kelvane was started in (/start), not from the run folder, "
       "which --from is to build"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowlessRequest request = read(c.arguments);
    EXPECT_EQ(request.database.path, c.path);
    EXPECT_EQ(request.database.origin, c.origin);
  }
}

// An empty CL= differs from a missing one: it replaces the default name with an empty string, yet
// both leave `named` false.
TEST_F(WindowlessRequestTest, TheTableIsNamedByCLOrLeftToTheDatabase) {
  const struct {
    const char* name;
    Arguments arguments;
    std::string table;
    bool named;
  } cases[] = {
      {"given", {"DB=p.mdb", "CL=cdypflan", "GO"}, "cdypflan", true},
      {"given empty", {"DB=p.mdb", "CL=", "GO"}, "", false},
      {"not given", {"DB=p.mdb", "GO"}, kDesignTableBox, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowlessRequest request = read(c.arguments);
    EXPECT_EQ(request.table.name, c.table);
    EXPECT_EQ(request.table.named, c.named);
  }
}

TEST_F(WindowlessRequestTest, TheRunRequestSaysWhereItCameFrom) {
  const WindowlessRequest plain = read({"DB=p.csv", "-q", "GO"});
  EXPECT_TRUE(plain.quiet);
  EXPECT_EQ(plain.run.origin.version, kVersion);
  // The arguments are kept whole and in order, options such as -q included, not just the ones the
  // request acts on.
  EXPECT_EQ(plain.run.origin.arguments, (Arguments{"DB=p.csv", "-q", "GO"}));
  EXPECT_EQ(plain.run.run_folder, "");
  // The two -C folders are joined in order, and --from is what makes them a run folder; without it
  // the field stays empty, as checked above.
  EXPECT_EQ(read({"-C", "runs", "-C", "7", "--from=template", "DB=p.csv", "GO"}).run.run_folder, "runs/7");
}

TEST(WindowlessRefusal, OnlyGoWithoutAConflictAsksForARun) {
  const struct {
    const char* name;
    Arguments arguments;
    std::string refusal;  // empty: none
  } cases[] = {
      {"a run", {"DB=p.csv", "GO"}, ""},
      {"a dry run", {"DB=p.csv", "-n", "GO"}, ""},
      {"no GO", {"DB=p.csv"}, "nothing to run without a window: add GO (see kelvane --help)"},
      {"a dry run of a run folder", {"-C", "r", "--from=t", "DB=p.csv", "-n", "GO"},
       "--from builds a new run folder: it does not go with --dry-run or --restore"},
      {"a restore of a run folder", {"-C", "r", "--from=t", "DB=p.csv", "--restore", "GO"},
       "--from builds a new run folder: it does not go with --dry-run or --restore"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No refusal is read as an empty string, so one table column can hold both outcomes.
    EXPECT_EQ(windowless_refusal(read_command_line(c.arguments)).value_or(""), c.refusal);
  }
}

// Repeated -C folders join into one prefix, with or without --from. The newline in the last case
// comes out as a backslash and an n, which keeps each prefixed line of a log on one line.
TEST(RunFolderPrefix, NamesTheFolderOfEveryLine) {
  const struct {
    Arguments arguments;
    std::string prefix;
  } cases[] = {
      {{"GO"}, ""},
      {{"-C", "runs/7", "GO"}, "runs/7: "},
      {{"-C", "runs", "-C", "7", "GO"}, "runs/7: "},
      {{"-C", "runs/new", "--from=template", "GO"}, "runs/new: "},
      {{"-C", "a\nb", "GO"}, "a\\nb: "},
  };
  for (const auto& c : cases) EXPECT_EQ(run_folder_prefix(read_command_line(c.arguments)), c.prefix) << c.prefix;
}

}  // namespace
}  // namespace kelvane
