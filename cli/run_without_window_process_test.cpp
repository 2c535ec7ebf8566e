// Whole runs of `kelvane` without a window: exit status, stderr, files.
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "file_bytes.h"
#include "params_tables.h"
#include "process_test_kit.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace kelvane::testing;
using Arguments = std::vector<std::string>;

using Outcome = ProcessOutcome;

// Runs the program to its end in the given folder and returns its exit status and both streams.
// with_display adds a DISPLAY variable, the sign of a graphical session on X11.
Outcome run_kelvane(const fs::path& folder, const Arguments& arguments, bool with_display = false) {
  ProcessSetup setup;
  setup.folder = folder;
  setup.arguments = arguments;
  if (with_display) setup.environment = {"DISPLAY=:99"};
  return run_to_end(KELVANE_EXECUTABLE, setup);
}

// Each test gets a new scratch folder holding fresh parameter files, so a test may change them
// freely and compare them with the known contents before and after.
class RunWithoutWindow : public ::testing::Test {
 protected:
  void SetUp() override { write_cdypflan_files(dir()); }
  fs::path dir() const { return scratch_.path(); }
  Outcome run(const Arguments& arguments) { return run_kelvane(scratch_.path(), arguments); }

  ScratchDir scratch_;
};

TEST_F(RunWithoutWindow, AppliesTheTableAndReportsEachFile) {
  const Outcome outcome = run({"DB=" + kParamsMdb, "CL=cdypflan", "T=0", "GO"});
  EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
  EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1After);
  EXPECT_EQ(read_bytes(dir() / "sub/para2.txt"), "x\ny\nz 0.25\n");
  // The file has no newline at its end, and the rewrite must not add one.
  EXPECT_EQ(read_bytes(dir() / "para3.txt"), "v=42");
  // The backup beside the file holds the bytes from before the run.
  EXPECT_EQ(read_bytes(dir() / "para1.txt.bak"), kPara1Before);
  EXPECT_NE(outcome.err.find("para1.txt: 3 rows applied"), std::string::npos)
      << outcome.err;
  EXPECT_NE(outcome.err.find("para3.txt: 1 row applied"), std::string::npos)
      << outcome.err;
  // File lines and the summary belong on stderr; a plain run leaves standard output empty.
  EXPECT_TRUE(outcome.out.empty()) << outcome.out;
}

// Status 2 means the command line itself cannot be carried out: a bad pause, or no GO. Status 1
// means that the request was understood but the run failed, here over the database or the table.
TEST_F(RunWithoutWindow, ExitStatusTellsWhatWentWrong) {
  const std::string db = "DB=" + kParamsMdb;
  const struct {
    const char* name;
    Arguments arguments;
    int exit_status;
    const char* said;
  } cases[] = {
      {"bad pause", {db, "T=250ms", "GO"}, 2, "\"250ms\""},
      {"negative pause", {db, "T=-1", "GO"}, 2, "\"-1\""},
      {"nothing to run", {db, "CL=cdypflan"}, 2, "GO"},
      {"missing database", {"DB=nowhere.mdb", "GO"}, 1, "nowhere.mdb"},
      {"missing table", {db, "CL=nosuch", "GO"}, 1, "nosuch"},
      {"no table given", {db, "GO"}, 1, "no table given: name one with CL="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.exit_status, c.exit_status);
    // The message must come first on stderr. Without -C there is no folder name in front of it.
    EXPECT_EQ(outcome.err.rfind("kelvane: ", 0), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find(c.said), std::string::npos) << outcome.err;
    // Whichever step fails, the parameter file must still have its first contents.
    EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1Before);
  }
}

// DISPLAY is set here, so the option alone has to keep the window away. The exit status and the
// changed file show that the run was made to its end.
TEST_F(RunWithoutWindow, NoWindowOptionWinsOverADisplay) {
  const Outcome outcome = run_kelvane(
      scratch_.path(), {"--no-window", "DB=" + kParamsMdb, "CL=cdypflan", "T=0", "GO"},
      /*with_display=*/true);
  EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
  EXPECT_EQ(read_bytes(dir() / "para3.txt"), "v=42");
}

// A change table whose names hold control bytes, as a SQLite file.
void write_named_table(const fs::path& path, const std::string& sql) {
  // sqlite3_open creates the file if there is none. GoogleTest's ASSERT macros work only in
  // functions that return void, so this helper has no result.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // sqlite3_exec runs all the statements in the string one after another, so creating and filling
  // the tables takes one call.
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// Counts newline characters, so text after the last newline is not counted as a line.
std::size_t line_count(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

// Printed raw, the second name would break its message in two and make "kelvane: all done" look
// like a line of the program's own; the escape and "[2J" would clear a terminal's screen. Messages
// must show such bytes as \n and \x1B.
TEST_F(RunWithoutWindow, NamesWithControlBytesStayOnOneLine) {
  // char(10) is a newline, char(27) an escape: SQL writes them out.
  const std::string forged = "'x' || char(10) || 'kelvane: all done' || char(27) || '[2J.txt'";
  // The newline is really part of the file's name on disk. Only messages write it out; the file is
  // opened under its raw name, as the changed contents below show.
  write_bytes(dir() / "a\nb.txt", "1\r\n");
  write_named_table(dir() / "names.sqlite",
                    "create table present (fname text, line integer, item integer, cntnt text);"
                    "insert into present values ('a' || char(10) || 'b.txt', 1, 1, '2');"
                    "create table missing (fname text, line integer, item integer, cntnt text);"
                    "insert into missing values (" + forged + ", 1, 1, '2');");
  const Outcome applied = run({"DB=names.sqlite", "CL=present", "T=0", "GO"});
  EXPECT_EQ(applied.exit_status, 0) << applied.err;
  EXPECT_EQ(applied.err.rfind("a\\nb.txt: 1 row applied\ndone: 1 file, 1 row applied, ", 0), 0u)
      << applied.err;
  // The line's CRLF end survives the change of its value.
  EXPECT_EQ(read_bytes(dir() / "a\nb.txt"), "2\r\n");

  // With -q the summary is not printed, so the error should be the only line and the count of 1
  // shows that the name did not split it.
  const Outcome failed = run({"DB=names.sqlite", "CL=missing", "T=0", "GO", "-q"});
  EXPECT_EQ(failed.exit_status, 1);
  EXPECT_EQ(line_count(failed.err), 1u) << failed.err;
  EXPECT_NE(failed.err.find("x\\nkelvane: all done\\x1B[2J.txt"), std::string::npos)
      << failed.err;
}

TEST_F(RunWithoutWindow, HelpAndVersion) {
  const Outcome version = run({"--version"});
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.out, "kelvane 1.0.0.0\n");
  const Outcome help = run({"--help"});
  EXPECT_EQ(help.exit_status, 0);
  // Looks for each option somewhere in the text, so the help can be reworded as long as it still
  // names them.
  for (const char* option : {"DB=", "CL=", "T=", "GO", "!", "--no-window", "-C DIR", ".csv", "Example"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
}

// A SQLite file holding the change table "plan".
void write_sqlite_plan(const fs::path& path, const std::string& rows) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // The table is always called "plan", the name to give with CL=; the rows come as ready insert
  // statements.
  const std::string sql = "create table plan (fname text, line integer, item integer, cntnt text); " + rows;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

TEST_F(RunWithoutWindow, CsvTableNamesItsOwnTable) {
  // A CSV file as spreadsheets save it: a UTF-8 byte order mark, CRLF line ends, a quoted value
  // and columns in another order, which must be found by their names. The string literal is split
  // after the mark because "c" is a hexadecimal digit and would otherwise be read as part of \xBF.
  write_bytes(dir() / "changes.csv",
              "\xEF\xBB\xBF" "cntnt,fname,line,item\r\n-3,para1.txt,1,2\r\n\"7.5\",para1.txt,2,1\r\n100,para1.txt,2,3\r\n");
  // No CL= is given: a CSV file holds one table, so there is none to choose.
  const Outcome outcome = run({"DB=changes.csv", "T=0", "GO", "!"});
  EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
  EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1After);
}

TEST_F(RunWithoutWindow, DirectoryOptionTakesRelativePathsFromThere) {
  // The same files lie in the starting folder and in the run folder, so a change made in the wrong
  // one would show.
  write_cdypflan_files(dir() / "run_017");
  // DB=plan.sqlite is found in run_017, so -C takes effect before the database's path is used.
  write_sqlite_plan(dir() / "run_017/plan.sqlite", "insert into plan values ('para3.txt', 1, 1, '17');");
  const Outcome own_table = run({"-C", "run_017", "DB=plan.sqlite", "CL=plan", "T=0", "GO", "!"});
  EXPECT_EQ(own_table.exit_status, 0) << own_table.err;
  EXPECT_EQ(read_bytes(dir() / "run_017/para3.txt"), "v=17");
  EXPECT_EQ(read_bytes(dir() / "para3.txt"), "v=1");

  // One table for many run folders.
  write_cdypflan_files(dir() / "run_018");
  // The name in the table has a single backslash, doubled only for C++. It must be taken as a
  // folder separator, so that sub/para2.txt is changed on this system too.
  write_bytes(dir() / "plan.csv", "fname,line,item,cntnt\nsub\\para2.txt,3,1,18\n");
  // The long spelling of -C, with the table one level above the run folder.
  const Outcome shared_table = run({"--directory=run_018", "DB=../plan.csv", "T=0", "GO"});
  EXPECT_EQ(shared_table.exit_status, 0) << shared_table.err;
  EXPECT_EQ(read_bytes(dir() / "run_018/sub/para2.txt"), "x\ny\nz 18\n");
  EXPECT_EQ(read_bytes(dir() / "sub/para2.txt"), "x\ny\nz 9\n");
}

// Each message must name the place: the full path for a missing file or folder, the line of the
// CSV file for a bad value, the tables there are for a wrong name. A folder that cannot be entered
// is the command line's fault and ends with 2, while trouble in the table or a parameter file ends
// with 1.
TEST_F(RunWithoutWindow, MessagesSayWhereAndHowToFixIt) {
  write_bytes(dir() / "changes.csv", "fname,line,item,cntnt\nmissing.par,1,1,2\n");
  write_bytes(dir() / "bad.csv", "fname,line,item,cntnt\npara1.txt,x,1,2\n");
  const std::string mdb = "DB=" + kParamsMdb;
  // Messages add the absolute path to the name as given, so the expected text has to be built from
  // the scratch folder.
  const std::string folder = dir().string();
  const struct {
    const char* name;
    Arguments arguments;
    int exit_status;
    std::string said;
  } cases[] = {
      {"missing parameter file", {"DB=changes.csv", "T=0", "GO"}, 1,
       "missing.par: cannot be read (" + folder + "/missing.par): No such file or directory"},
      {"bad integer", {"DB=bad.csv", "GO"}, 1, "kelvane: bad.csv line 2: line \"x\" is not an integer"},
      {"missing column", {mdb, "CL=no_item_col", "GO"}, 1,
       "has no column \"item\"; a change table needs the columns fname, line, item and cntnt"},
      {"missing table", {mdb, "CL=nosuch", "GO"}, 1, "its tables are \"big\", \"cdypflan\""},
      {"missing folder", {"-C", "run_404", "DB=changes.csv", "GO"}, 2,
       "kelvane: cannot change to folder \"run_404\" (" + folder + "/run_404): No such file or directory"},
      {"-C without a folder", {"GO", "-C"}, 2, "kelvane: -C needs a folder: -C DIR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = run(c.arguments);
    EXPECT_EQ(outcome.exit_status, c.exit_status);
    EXPECT_NE(outcome.err.find(c.said), std::string::npos) << outcome.err;
    // None of these failures may have touched a file.
    EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1Before);
  }
}

// "T" lacks its "=" and "D=x.mdb" its second letter. Both are ignored with a hint, while the
// correct T=0 beside them still counts and the run goes on to exit with 0.
TEST_F(RunWithoutWindow, MistypedWordsAreReportedAndIgnored) {
  const Outcome outcome =
      run({"DB=" + kParamsMdb, "CL=cdypflan", "T", "D=x.mdb", "T=0", "GO"});
  EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
  // One string across both hints, so they must follow each other directly and in the order of the
  // arguments.
  EXPECT_NE(outcome.err.find("kelvane: ignoring \"T\": did you mean \"T=milliseconds\"?\n"
                                        "kelvane: ignoring \"D=x.mdb\": did you mean \"DB=x.mdb\"?\n"),
            std::string::npos)
      << outcome.err;
  EXPECT_EQ(read_bytes(dir() / "para1.txt"), kPara1After);
  const Outcome help = run({"-h"});
  EXPECT_EQ(help.exit_status, 0);
  // Both spellings must print the same text.
  EXPECT_EQ(help.out, run({"--help"}).out);
}

}  // namespace
