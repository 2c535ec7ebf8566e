// `kelvane` as a whole process, without a window: what it refuses before
// touching anything, what happens when its output cannot be written, what
// Ctrl+C and SIGTERM do to a run and to a run folder's build, that
// spreadsheets and linked Access tables run as other tables do, and that
// none of it loads Qt.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <set>
#include <thread>

#include "file_bytes.h"
#include "params_tables.h"
#include "process_test_kit.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace kelvane::testing;

using Arguments = std::vector<std::string>;
// Runs the executable in a scratch folder and checks what it prints, how it ends and which files
// it leaves. Short cases go through run(), which waits for the end. The signal tests hold a
// KelvaneProcess instead, so that they can wait for a message or an open file, send a signal and
// then collect the status. Two helpers settle whether a run left traces: untouched() compares
// contents after a run that must change nothing, and files() lists names so that a leftover
// temporary file shows up.
const std::string kDatabase = "DB=" + kParamsMdb;
const std::string kPara1AfterOneRow = "a 1 -3 3\r\nb 4 5 6\r\n";

// Whether `open` holds a new file in `folder`, not yet in place: a
// file's rewrite.
bool a_new_file_in(const std::vector<fs::path>& open, const fs::path& folder) {
  return std::any_of(open.begin(), open.end(), [&](const fs::path& file) {
    const std::string name = file.filename().string();
    return file.parent_path() == folder && (name.starts_with("#") || name.starts_with(".kv"));
  });
}

class KelvaneRun : public ::testing::Test {
 protected:
  void SetUp() override { write_cdypflan_files(scratch_.path()); }

  // Fills in only the folder and the arguments; tests that need another stdout or environment set
  // those fields on the returned copy.
  ProcessSetup setup(std::vector<std::string> arguments) const {
    ProcessSetup made;
    made.folder = scratch_.path();
    made.arguments = std::move(arguments);
    return made;
  }
  using Outcome = ProcessOutcome;
  static Outcome run(const ProcessSetup& setup) { return run_to_end(KELVANE_EXECUTABLE, setup); }
  // Holds only while no real run has been made in the folder, since a run leaves para1.txt.bak
  // behind. sub/para2.txt is not looked at.
  bool untouched() const {
    return read_bytes(scratch_ / "para1.txt") == kPara1Before && !fs::exists(scratch_ / "para1.txt.bak") &&
           read_bytes(scratch_ / "para3.txt") == "v=1";
  }
  // Every file in the folder, so that a temporary file left behind shows.
  std::set<std::string> files() const {
    // Paths are relative to the scratch folder and kept in a set, so tests can compare the whole
    // listing with a literal whatever order the directory is read in.
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(scratch_.path()))
      if (!entry.is_directory()) names.insert(fs::relative(entry.path(), scratch_.path()).string());
    return names;
  }

  ScratchDir scratch_;
};

TEST_F(KelvaneRun, UnknownAndMistypedOptionsEndWithStatus2AndTouchNothing) {
  const struct {
    std::vector<std::string> arguments;
    std::string said;
  } cases[] = {
      {{"--dryrun"}, "unknown option \"--dryrun\" (did you mean --dry-run?)"},
      {{"--restor"}, "unknown option \"--restor\" (did you mean --restore?)"},
      {{"--keep-column"}, "(did you mean --keep-columns?)"},
      {{"--Dry-Run"}, "(did you mean --dry-run?)"},
      {{"--db=other.mdb"}, "(did you mean DB=other.mdb?)"},
      {{"-platform", "offscreen"}, "unknown option \"-platform\" (see kelvane --help)"},
      {{"--verbose"}, "unknown option \"--verbose\""},
      {{"--dry-run=no"}, "--dry-run takes no value"},
      {{"--report"}, "--report needs a value"},
      {{"--backup", "second"}, "--backup: \"second\" is not first or each"},
      {{"T=99999999999"}, "too large"},
  };
  for (const auto& c : cases) {
    // The arguments before the bad one make a complete run. If the bad option were merely ignored,
    // files would change and the status would be 0.
    std::vector<std::string> arguments = {kDatabase, "CL=cdypflan", "T=0", "GO"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const Outcome outcome = run(setup(arguments));
    EXPECT_EQ(outcome.exit_status, 2) << c.arguments.front();
    EXPECT_EQ(outcome.err.rfind("kelvane: ", 0), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find(c.said), std::string::npos) << outcome.err;
    // Errors belong on stderr alone, so that a script reading stdout never takes one for a result.
    EXPECT_TRUE(outcome.out.empty()) << outcome.out;
    EXPECT_TRUE(untouched()) << c.arguments.front();
  }
}

TEST_F(KelvaneRun, ValuesAsTheNextArgumentAndTheShortDryRun) {
  const Outcome outcome = run(setup({"-n", "--report", "plan.csv", kDatabase, "CL=cdypflan", "GO"}));
  EXPECT_EQ(outcome.exit_status, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("para1.txt:1:2: 2 -> -3\n"), std::string::npos) << outcome.out;
  // The report named by the next argument holds the plan, every row as it would go.
  EXPECT_EQ(read_bytes(scratch_ / "plan.csv"),
            "fname,line,item,old,new,outcome\r\n"
            "para1.txt,1,2,2,-3,would apply\r\n"
            "para1.txt,2,1,4,7.5,would apply\r\n"
            "para1.txt,2,3,6,100,would apply\r\n"
            "sub/para2.txt,3,1,9,0.25,would apply\r\n"
            "para3.txt,1,1,1,42,would apply\r\n");
  // "GO" is given as well, so this shows that -n wins over it.
  EXPECT_TRUE(untouched());
}

// These command lines are well formed, so they end with status 1, not with the 2 of a bad option.
// The message has to give what the user needs next: the full path that was tried, or the tables to
// choose from.
TEST_F(KelvaneRun, MissingDatabaseOrTableIsNamed) {
  const struct {
    std::vector<std::string> arguments;
    std::string said;
  } cases[] = {
      {{"GO"}, "kelvane: no database given: name one with DB="},
      {{"DB=dmo.mdb", "CL=cdypflan", "GO"},
       "kelvane: cannot open database \"dmo.mdb\" (" + scratch_.file("dmo.mdb") + "): No such file or directory"},
      {{kDatabase, "GO"}, "kelvane: no table given: name one with CL=; the tables of \"" + kParamsMdb +
                              "\" are \"cdypflan\", \"changes\""},
  };
  for (const auto& c : cases) {
    const Outcome outcome = run(setup(c.arguments));
    EXPECT_EQ(outcome.exit_status, 1) << c.said;
    EXPECT_NE(outcome.err.find(c.said), std::string::npos) << outcome.err;
    EXPECT_TRUE(untouched());
  }
}

// One failure of each kind, as the user meets it: a bad option ends with
// status 2 before anything runs; the database, a row, a file, each ends the
// run with status 1, its message naming what was wrong, and nothing changed.
TEST_F(KelvaneRun, AFailureOfEachKindEndsWithItsStatus) {
  const struct {
    const char* kind;
    std::string table;  // plan.csv's rows after its header, if any
    std::vector<std::string> arguments;
    int exit_status;
    std::string said;
  } cases[] = {
      {"option", "", {"T=abc", kDatabase, "CL=cdypflan", "GO"}, 2, "kelvane: \"abc\" is not a valid pause"},
      {"option", "", {"--from=model", kDatabase, "CL=cdypflan", "GO"}, 2, "kelvane: --from needs -C DIR"},
      {"database", "", {kDatabase, "CL=nosuch", "GO"}, 1, "table \"nosuch\" not found"},
      {"row", "para1.txt,1,9,5\n", {"DB=plan.csv", "GO"}, 1, "para1.txt:1:9"},
      // A CSV table types its own columns: a line that is no number is its reader's to refuse.
      {"database", "para1.txt,x,1,5\n", {"DB=plan.csv", "GO"}, 1, "plan.csv line 2: line \"x\" is not an integer"},
      {"file", "gone.txt,1,1,5\n", {"DB=plan.csv", "GO"}, 1, "gone.txt"},
      {"file", "para1.txt,1,1,5\n", {"DB=plan.csv", "--report=sub", "GO"}, 1, "sub\" is there and is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + ": " + c.said);
    write_bytes(scratch_ / "plan.csv", "fname,line,item,cntnt\n" + c.table);
    const Outcome outcome = run(setup(c.arguments));
    EXPECT_EQ(outcome.exit_status, c.exit_status) << outcome.err;
    EXPECT_NE(outcome.err.find(c.said), std::string::npos) << outcome.err;
    EXPECT_TRUE(untouched());
  }
}

TEST_F(KelvaneRun, SpreadsheetsAndLinkedTablesRunAsOtherTablesDo) {
  const std::string crop = "TBASE 8.0\r\nRUE 1.25\r\nK 0.5\r\nLAI 1 2 3.5\r\n";
  write_bytes(scratch_ / "crop.par", crop);
  write_bytes(scratch_ / "soil.par", "a\r\nb\r\nc\r\nWP 0.1\r\n");
  for (const char* file : {"access-linked/front.mdb", "access-linked/store.mdb", "access-linked/front_missing.mdb",
                           "access-linked/odbcLinkerTestV2007.accdb"}) {
    // Only the file name is kept, so front.mdb and store.mdb end up side by side in the scratch
    // folder, where the link has to be resolved.
    fs::copy_file(test_data(file), scratch_.path() / fs::path(file).filename());
  }
  fs::copy_file(test_data("single.xlsx"), scratch_ / "plan.xlsx");

  // A workbook of one sheet needs no CL=.
  const Outcome sheet = run(setup({"--no-window", "DB=plan.xlsx", "T=0", "GO"}));
  EXPECT_EQ(sheet.exit_status, 0) << sheet.err;
  // Only the RUE value may change, from 1.25 to 9.5; the other lines keep their spacing and their
  // CRLF endings.
  EXPECT_EQ(read_bytes(scratch_ / "crop.par"), "TBASE 8.0\r\nRUE 9.5\r\nK 0.5\r\nLAI 1 2 3.5\r\n");

  const Outcome linked = run(setup({"--no-window", "DB=front.mdb", "CL=cdypflan", "T=0", "GO"}));
  EXPECT_EQ(linked.exit_status, 0) << linked.err;
  // The link holds a Windows path that does not exist here, so the file of the same name beside
  // front.mdb is read in its place. The message has to give both paths, because the data comes
  // from somewhere other than the link says.
  EXPECT_NE(linked.err.find("kelvane: cdypflan: a link to \"changes\" in C:\\Users\\modeller\\plans\\store.mdb, "
                            "read from ./store.mdb\n"),
            std::string::npos)
      << linked.err;
  EXPECT_EQ(read_bytes(scratch_ / "soil.par"), "a\r\nb\r\nc\r\nWP 0.33\r\n");

  const struct {
    std::vector<std::string> arguments;
    std::string said;
  } refused[] = {
      {{"--no-window", "DB=front_missing.mdb", "CL=cdypflan", "T=0", "GO"},
       "kelvane: table \"cdypflan\" in \"front_missing.mdb\" is a link to \"changes\" in C:\\gone\\nowhere.mdb, and "
       "that file is found nowhere: looked for it at ./nowhere.mdb"},
      {{"--no-window", "DB=odbcLinkerTestV2007.accdb", "CL=Ordrar", "T=0", "GO"},
       "is an ODBC link to \"dbo.Ordrar\" through DSN \"Magnapinna\""},
      {{"--no-window", "DB=front.mdb", "GO"},
       "the tables of \"front.mdb\" are \"cdypflan\" (link to store.mdb), \"plan_rel\" (link to store.mdb), "
       "\"local_plan\""},
  };
  for (const auto& c : refused) {
    const std::set<std::string> before = files();
    const Outcome outcome = run(setup(c.arguments));
    EXPECT_EQ(outcome.exit_status, 1) << c.said;
    EXPECT_NE(outcome.err.find(c.said), std::string::npos) << outcome.err;
    // The message names the linked table and the DSN, but a password from the connection must not
    // reach stderr, which often ends up in logs.
    EXPECT_EQ(outcome.err.find("DummyPassword"), std::string::npos) << outcome.err;
    // Compares names, not contents: a refused run may leave no backup, report or temporary file.
    EXPECT_EQ(files(), before);
  }
}

TEST_F(KelvaneRun, RestoreSummarySaysWhatBecameOfTheFiles) {
  // A table written on Windows: "\\" between folders, shown as "/".
  write_bytes(scratch_ / "plan.csv", "fname,line,item,cntnt\npara1.txt,1,1,5\nsub\\para2.txt,1,1,5\npara3.txt,1,1,5\n");
  const Arguments restore = {"DB=plan.csv", "--restore", "GO"};
  // No .bak file exists yet, so all three files fail and the summary says that none was restored.
  const Outcome none = run(setup(restore));
  EXPECT_EQ(none.exit_status, 1);
  EXPECT_NE(none.err.find("kelvane: 3 files not restored (none was):"), std::string::npos) << none.err;

  Arguments listed = restore;
  listed.emplace_back("-n");
  const Outcome dry = run(setup(listed));
  EXPECT_EQ(dry.exit_status, 1);
  EXPECT_NE(dry.err.find("kelvane: 3 files could not be restored:"), std::string::npos) << dry.err;
  // A dry run restores nothing in any case, so its summary must say "could not be restored". That
  // wording does not contain "not restored", so this search finds only the wording of a real run.
  EXPECT_EQ(dry.err.find("not restored"), std::string::npos) << dry.err;

  // Two of the three files now have a backup. Those two are restored although para3.txt still
  // fails, and that one failure keeps the status at 1.
  write_bytes(scratch_ / "para1.txt.bak", "v=0");
  write_bytes(scratch_ / "sub/para2.txt.bak", "w=0");
  const Outcome some = run(setup(restore));
  EXPECT_EQ(some.exit_status, 1);
  EXPECT_NE(some.err.find("sub/para2.txt: restored from sub/para2.txt.bak"), std::string::npos) << some.err;
  // The table says "sub\para2.txt", but no backslash may appear anywhere in the output.
  EXPECT_EQ(some.err.find('\\'), std::string::npos) << some.err;
  EXPECT_NE(some.err.find("para3.txt.bak"), std::string::npos) << some.err;
  EXPECT_EQ(read_bytes(scratch_ / "sub/para2.txt"), "w=0");
}

// /dev/full opens normally and fails each write with "no space left". With buffered output such an
// error may not show until the flush, so success can be reported only after the output has been
// flushed and checked.
TEST_F(KelvaneRun, AFailedWriteToStandardOutputEndsWithStatus1) {
  const std::vector<std::string> dry_run = {kDatabase, "CL=cdypflan", "--dry-run", "GO"};
  const std::vector<std::string> report = {kDatabase, "CL=cdypflan", "--dry-run", "--report=-", "GO"};
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    bool closed;
    int exit_status;
  } cases[] = {
      {"dry run to a full disk", dry_run, false, 1},
      {"report to a full disk", report, false, 1},
      {"dry run to a closed stdout", dry_run, true, 1},
      {"version to a full disk", {"--version"}, false, 1},
      {"help to a full disk", {"--help"}, false, 1},
  };
  for (const auto& c : cases) {
    ProcessSetup full = setup(c.arguments);
    full.standard_output_path = "/dev/full";
    full.standard_output_closed = c.closed;
    const Outcome outcome = run(full);
    EXPECT_EQ(outcome.exit_status, c.exit_status) << c.name << ": " << outcome.err;
    EXPECT_NE(outcome.err.find("kelvane: cannot write to standard output"), std::string::npos)
        << c.name << ": " << outcome.err;
    EXPECT_TRUE(untouched()) << c.name;
  }
  // A real run reports on stderr and has nothing to write to stdout, so a full stdout must not
  // make it fail.
  ProcessSetup real_run = setup({kDatabase, "CL=cdypflan", "T=0", "GO"});
  real_run.standard_output_path = "/dev/full";
  EXPECT_EQ(run(real_run).exit_status, 0);
  EXPECT_EQ(read_bytes(scratch_ / "para1.txt"), kPara1After);
}

// The first signal stops the run between rows: the files done stay done,
// the rest are not begun, the report is written, and nothing else is left.
TEST_F(KelvaneRun, ASignalStopsTheRunBetweenRowsAndWritesTheReport) {
  for (const int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    // Both signals use the same folder, so the files, the backup and the report of the first pass
    // are reset before the second.
    write_cdypflan_files(scratch_.path());
    fs::remove(scratch_ / "para1.txt.bak");
    fs::remove(scratch_ / "report.csv");
    // The pause of 300 ms leaves time for the signal to arrive after para1.txt is done and before
    // para3.txt, the last file, is reached.
    KelvaneProcess process(KELVANE_EXECUTABLE, setup({kDatabase, "CL=cdypflan", "T=300", "--report=report.csv", "GO"}));
    ASSERT_TRUE(process.wait_for_error("para1.txt: 3 rows applied")) << process.standard_error();
    process.send(signal_number);
    // The shell's convention for an end by signal: 128 + 2 = 130 for SIGINT, 128 + 15 = 143 for
    // SIGTERM.
    EXPECT_EQ(process.wait(), 128 + signal_number) << process.standard_error();
    EXPECT_EQ(read_bytes(scratch_ / "para1.txt"), kPara1After);
    EXPECT_EQ(read_bytes(scratch_ / "para3.txt"), "v=1");
    EXPECT_NE(process.standard_error().find("Done: para1.txt"), std::string::npos) << process.standard_error();
    EXPECT_NE(process.standard_error().find("Not begun: "), std::string::npos) << process.standard_error();
    // Rows that were never reached must still be listed, so that the report accounts for the whole
    // table.
    EXPECT_NE(read_bytes(scratch_ / "report.csv").find("para3.txt,1,1"), std::string::npos);
    // The signal may come before the second file's turn or during it.
    std::set<std::string> found = files();
    // Whether this backup exists depends on timing, so it is dropped before the comparison; any
    // other extra name still fails the test.
    found.erase("sub/para2.txt.bak");
    EXPECT_EQ(found, (std::set<std::string>{"para1.txt", "para1.txt.bak", "sub/para2.txt", "para3.txt", "report.csv"}));
  }
}

// A second Ctrl+C does not wait for the row in work: the rewrite is given
// up at its pause, its temporary file removed, the file as it was.
TEST_F(KelvaneRun, ASecondCtrlCEndsTheRunAtOnceWithoutATornFile) {
  KelvaneProcess process(KELVANE_EXECUTABLE, setup({kDatabase, "CL=cdypflan", "T=20000", "--report=report.csv", "GO"}));
  const auto started = std::chrono::steady_clock::now();
  // The first rewrite is written and pauses; its backup is not in place yet
  // (the file's second name is given just before it is replaced).
  ASSERT_TRUE(process.wait_for_open_files([&](const auto& open) { return a_new_file_in(open, scratch_.path()); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  process.send(SIGINT);
  // Two signals sent at once may arrive as one.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  process.send(SIGINT);
  EXPECT_EQ(process.wait(), 130) << process.standard_error();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
  const std::string para1 = read_bytes(scratch_ / "para1.txt");
  EXPECT_TRUE(para1 == kPara1Before || para1 == kPara1AfterOneRow) << para1;
  EXPECT_EQ(files(), (std::set<std::string>{"para1.txt", "para1.txt.bak", "sub/para2.txt", "para3.txt", "report.csv"}));
}

// A run folder's build stopped by a signal at any moment is never placed:
// either the run finished first and its folder is done, or no folder and
// no temporary one is left, and the next run builds it whole.
TEST_F(KelvaneRun, AStoppedBuildIsNeverPlacedNorTakenAsDone) {
  write_cdypflan_files(scratch_ / "model");
  const Arguments arguments = {kDatabase, "CL=cdypflan", "T=0", "--from=model", "-C", "runs/1", "GO", "!"};
  for (int attempt = 0; attempt < 12; ++attempt) {
    // Twelve delays from 0 to 165 ms, so that the signal lands at different stages of the build.
    const int delay = attempt * 15;  // from at once to after the run
    SCOPED_TRACE(delay);
    fs::remove_all(scratch_ / "runs");
    KelvaneProcess process(KELVANE_EXECUTABLE, setup(arguments));
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    process.send(SIGTERM);
    const int status = process.wait();
    // The status decides what the checks below expect: 0 means that the run finished before the
    // signal took effect, 143 that it was stopped.
    ASSERT_TRUE(status == 0 || status == 128 + SIGTERM) << status << process.standard_error();
    std::set<std::string> left;
    if (fs::exists(scratch_ / "runs"))
      for (const auto& entry : fs::directory_iterator(scratch_ / "runs")) left.insert(entry.path().filename().string());
    // The "runs" folder itself may exist after a stop, but it must be empty: neither "1" nor a
    // folder under a temporary name may remain.
    EXPECT_EQ(left, status == 0 ? std::set<std::string>{"1"} : std::set<std::string>{});
    const Outcome again = run(setup(arguments));
    EXPECT_EQ(again.exit_status, 0) << again.err;
    // The second run may say "already done" exactly when the first one finished. Saying it after a
    // stop would mean that a partial folder was taken for a whole one.
    EXPECT_EQ(again.out.find("already done") != std::string::npos, status == 0) << again.out;
    EXPECT_EQ(read_bytes(scratch_ / "runs" / "1" / "para1.txt"), kPara1After);
  }
  // After all the attempts the template still has its original bytes: changes go into the copy
  // only.
  EXPECT_EQ(read_bytes(scratch_ / "model" / "para1.txt"), kPara1Before);
}

// A build stopped between two files says what is true of it: there is no
// .bak to speak of, the folder is not placed and the template is untouched.
TEST_F(KelvaneRun, AStoppedBuildSaysTheFolderIsNotPlaced) {
  write_cdypflan_files(scratch_ / "model");
  KelvaneProcess process(KELVANE_EXECUTABLE,
                         setup({kDatabase, "CL=cdypflan", "T=1000", "--from=model", "-C", "runs/1", "GO", "!"}));
  ASSERT_TRUE(process.wait_for_error("para1.txt: 3 rows applied")) << process.standard_error();
  process.send(SIGTERM);
  EXPECT_EQ(process.wait(), 128 + SIGTERM) << process.standard_error();
  const std::string err = process.standard_error();
  EXPECT_NE(err.find("The run folder \"runs/1\" is not placed: nothing of the build is kept, and the template is untouched"),
            std::string::npos) << err;
  EXPECT_EQ(err.find(".bak"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(scratch_ / "runs" / "1"));
  EXPECT_EQ(read_bytes(scratch_ / "model" / "para1.txt"), kPara1Before);
}

// The dynamic loader lists every library it loads: no Qt among them.
TEST_F(KelvaneRun, NoQtLibraryIsLoadedWithoutAWindow) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--version"}, {"--help"}, {kDatabase, "CL=cdypflan", "T=0", "GO"}}) {
    ProcessSetup traced = setup(arguments);
    // With this variable the glibc loader writes its library searches to stderr, mixed in with the
    // program's own messages.
    traced.environment = {"LD_DEBUG=libs"};
    const Outcome outcome = run(traced);
    EXPECT_EQ(outcome.exit_status, 0) << arguments.front();
    // Shows that the trace is really there. Without it, the check for "libQt" would pass on output
    // that lists no libraries at all.
    EXPECT_NE(outcome.err.find("libc.so"), std::string::npos) << "no loader trace for " << arguments.front();
    EXPECT_EQ(outcome.err.find("libQt"), std::string::npos) << arguments.front() << ":\n" << outcome.err;
  }
}

}  // namespace
