// One file under two names: one turn and one backup; a name that is another
// file's backup or the table itself fails the check before changing.
#include "file_identity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "plan_check_error.h"
#include "restore_run.h"
#include "run_test_kit.h"
#include "scratch_dir.h"

namespace kelvane {
namespace {

using testing::read_bytes;
using testing::write_bytes;

// Checks the handling of names that mean one file, first on rows built in memory, then through a
// whole FileRun on a change table. rows_named gives each name a line of its own and stores the
// name as the row's content, so after a merge each row still tells which spelling it came from.
// The names in the cases are relative to the scratch folder, so an InFolder is set up before they
// are used. The marking cases look at the problem text left on a file, while the last test expects
// the same clash to stop a run with nothing changed.
RunRows rows_named(const std::vector<std::string>& names) {
  RunRows run;
  run.names.columns = {"fname"};
  std::int32_t line = 1;
  for (const std::string& name : names) {
    run.names.rows.push_back({name});
    run.files.push_back({name, {{line++, 1, name}}, {}});
  }
  return run;
}

// Checks on the way that the name list and the files have the same length, since a merge has to
// drop a later name from both.
std::vector<std::string> names_of(const RunRows& run) {
  std::vector<std::string> names;
  for (const FileRows& file : run.files) names.push_back(file.fname);
  EXPECT_EQ(run.names.rows.size(), run.files.size());
  return names;
}

// A folder with s.par, a link to it, a linked folder and a missing name.
struct LinkedFiles : testing::ScratchDir {
  // The base class is built before this member and destroyed after it, so the scratch folder
  // exists for as long as `in` refers to it.
  InFolder in{path().string()};
  LinkedFiles() {
    std::filesystem::create_directory(path() / "real");
    write_bytes(path() / "real" / "s.par", "1\n");
    // A relative target counts from the folder that holds the link, here the scratch folder
    // itself.
    std::filesystem::create_symlink("real/s.par", path() / "link.par");
    std::filesystem::create_directory_symlink("real", path() / "linked");
  }
};

TEST(FileIdentity, NamesOfOneFileMergeIntoTheFirst) {
  LinkedFiles dir;
  const struct {
    std::vector<std::string> names;
    bool follow;
    std::vector<std::string> kept;
  } cases[] = {
      {{"real/s.par", "./real/s.par", "real//s.par"}, false, {"real/s.par"}},
      {{"linked/s.par", "real/s.par"}, false, {"linked/s.par"}},  // through a linked folder
      {{"real\\s.par", "real/s.par"}, false, {"real\\s.par"}},     // the table's Windows names
      // The link is a file of its own, which the rewrite puts in its place.
      {{"real/s.par", "link.par"}, false, {"real/s.par", "link.par"}},
      {{"real/s.par", "link.par"}, true, {"real/s.par"}},
      // Names of no file stay apart, for the check to name each.
      {{"gone.par", "./gone.par"}, false, {"gone.par", "./gone.par"}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.names.back() + (each.follow ? " followed" : ""));
    RunRows run = rows_named(each.names);
    RunRequest request;
    request.rewrite.follow_symlinks = each.follow;
    merge_names_of_one_file(run, request, system_files());
    EXPECT_EQ(names_of(run), each.kept);
    if (each.kept.size() == 1) {
      // Every row, in order of line.
      ASSERT_EQ(run.files[0].rows.size(), each.names.size());
      for (std::size_t i = 0; i < each.names.size(); ++i) EXPECT_EQ(run.files[0].rows[i].cntnt, each.names[i]);
    }
  }
}

TEST(FileIdentity, BackupOrPristineCopyOfAnotherFileOrTheTableIsMarked) {
  LinkedFiles dir;
  write_bytes(dir / "plan.sqlite", "");
  write_bytes(dir / "real" / "s.par.bak", "0\n");
  const struct {
    std::vector<std::string> names;
    std::size_t marked;  // names.size(): none
    const char* problem;
  } cases[] = {
      {{"real/s.par", "real/s.par.bak"}, 1, "is the backup of \"real/s.par\""},
      {{"real/s.par.bak", "./real/s.par"}, 0, "is the backup of \"./real/s.par\""},
      {{"a.par", "a.par.bak"}, 1, "is the backup of \"a.par\""},  // before the backup exists
      {{"linked/s.par.bak", "real/s.par"}, 0, "backup"},
      {{"real/s.par", "./plan.sqlite"}, 1, "is the change table's own file"},
      {{"real/s.par", "real/s.par.bak.bak"}, 2, ""},
      {{"a.par", "a.par.pristine"}, 1, "is the pristine copy of \"a.par\""},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.names.front() + " " + each.names.back());
    RunRows run = rows_named(each.names);
    mark_names_of_other_files(run.files, dir / "plan.sqlite", false, system_files());
    for (std::size_t i = 0; i < run.files.size(); ++i) {
      if (i == each.marked) EXPECT_NE(run.files[i].problem.find(each.problem), std::string::npos) << run.files[i].problem;
      else EXPECT_EQ(run.files[i].problem, "") << i;
    }
  }
}

TEST(FileIdentity, RunWithTwoNamesOfOneFileKeepsOneTrueBackup) {
  testing::ScratchDir dir;
  InFolder in(dir.path().string());
  write_bytes(dir / "s.par", "a 1 2\nb 3 4\n");
  write_change_table(dir.file("plan.sqlite"), {{"s.par", 2, 1, "8"}, {"./s.par", 1, 2, "9"}});
  FileRun run(dir.file("plan.sqlite"));
  run.go();
  EXPECT_EQ(read_bytes(dir / "s.par"), "a 1 9\nb 8 4\n");
  EXPECT_EQ(read_bytes(dir / "s.par.bak"), "a 1 2\nb 3 4\n");
  // One rewrite carries both rows. With a turn for each name, the second would start from text the
  // first had already changed.
  EXPECT_EQ(run.waits.rewrites, 1);
}

TEST(FileIdentity, RunNamingABackupOrItsTableChangesNothing) {
  const std::vector<std::vector<TableRow>> tables = {
      {{"b.par", 1, 1, "7"}, {"b.par.bak", 1, 1, "8"}},
      {{"b.par", 1, 1, "7"}, {"plan.sqlite", 1, 1, "8"}},
  };
  for (const std::vector<TableRow>& rows : tables) {
    SCOPED_TRACE(std::get<0>(rows.back()));
    testing::ScratchDir dir;
    InFolder in(dir.path().string());
    write_bytes(dir / "b.par", "1\n");
    write_bytes(dir / "b.par.bak", "0\n");
    write_change_table(dir.file("plan.sqlite"), rows);
    // Read once the table is written, so that the comparison below covers just what the run does.
    const std::string table_before = read_bytes(dir / "plan.sqlite");
    FileRun run(dir.file("plan.sqlite"));
    // The row for b.par is fine by itself, yet one bad name stops the whole run before b.par is
    // touched.
    EXPECT_THROW(run.go(), PlanCheckError);
    EXPECT_EQ(read_bytes(dir / "b.par"), "1\n");
    EXPECT_EQ(read_bytes(dir / "b.par.bak"), "0\n");
    // With the comparison inside EXPECT_TRUE, a failure does not print the bytes of the database.
    EXPECT_TRUE(read_bytes(dir / "plan.sqlite") == table_before);
  }
}

}  // namespace
}  // namespace kelvane
