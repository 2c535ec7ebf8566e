// Messages a user can act on, as the run without a window prints them:
// Windows paths, names that differ only in case, a header typo, a file that
// changed since its table was written, and where a relative DB= was looked
// for.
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

// Runs every case in the same scratch folder and looks for `said` anywhere in standard error, so a
// case may give only the part of the message it is about. Each case must exit with 1 and leave
// crop.par as it was.
TEST(Messages, SayWhatWasMeantAndWhatToChange) {
  ScratchDir scratch;
  const fs::path& dir = scratch.path();
  const std::string here = dir.string();
  write_bytes(dir / "crop.par", "TBASE 8.0\nRUE 3.0\n");
  write_bytes(dir / "runs/7/crop.par", "TBASE 8.0\n");
  // The template has the name in lower case only, so Crop.PAR from case.csv is missing from it.
  // This and the other case tests need a file system that tells upper from lower case.
  write_bytes(dir / "template/crop.par", "TBASE 8.0\n");
  // The table lies in tables/ and nowhere else, so DB=plan.csv fails both from the scratch folder
  // and from runs/7, and tables/Plan.csv fails by its case alone.
  write_bytes(dir / "tables/plan.csv", "fname,line,item,cntnt\ncrop.par,1,1,9\n");
  write_bytes(dir / "drive.csv", "fname,line,item,cntnt\nC:\\models\\crop.par,1,1,9\n");
  // The literal's four backslashes are two in the file, which then holds \\server\share\crop.par.
  write_bytes(dir / "share.csv", "fname,line,item,cntnt\n\\\\server\\share\\crop.par,1,1,9\n");
  write_bytes(dir / "case.csv", "fname,line,item,cntnt\nCrop.PAR,1,1,9\n");
  write_bytes(dir / "typo.csv", "fname,line,itme,cntnt\ncrop.par,1,1,9\n");
  // Expects 7.5 where crop.par holds 8.0, so the row is refused instead of writing its 9.
  write_bytes(dir / "drift.csv", "fname,line,item,cntnt,expect\ncrop.par,1,1,9,7.5\n");
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string said;
  } cases[] = {
      {"a drive path in fname", {"DB=drive.csv", "GO"},
       "C:\\models\\crop.par: cannot be read: it is a Windows path (drive C:), which this system cannot open: "
       "write fname relative to the working folder, or as a path on this system"},
      {"a network path in fname", {"DB=share.csv", "GO"},
       "it is a Windows network path (\\\\server\\share), which this system cannot open"},
      {"a name that differs in case", {"DB=case.csv", "GO"},
       "Crop.PAR: cannot be read (" + here + "/Crop.PAR): No such file or directory (\"crop.par\" beside it "
       "differs only in case"},
      {"a header typo", {"DB=typo.csv", "GO"}, "has no column \"item\" (is \"itme\" meant as \"item\"?)"},
      {"an expect the file no longer holds", {"DB=drift.csv", "GO"},
       "crop.par:1:1: expected \"7.5\", found \"8.0\": the file changed since the table was written"},
      {"a drive path in DB=", {"DB=C:\\tables\\plan.csv", "GO"},
       "cannot open database \"C:\\tables\\plan.csv\": it is a Windows path (drive C:), which this system "
       "cannot open: give DB= the database's path on this system"},
      {"a database name that differs in case", {"DB=tables/Plan.csv", "GO"},
       "(\"plan.csv\" beside it differs only in case)"},
      {"a relative DB= without -C", {"DB=plan.csv", "GO"},
       "; a relative DB= is taken from the working folder (" + here + ")"},
      {"a relative DB= with -C", {"-C", "runs/7", "DB=plan.csv", "GO"},
       "runs/7: kelvane: cannot open database \"plan.csv\" (" + here + "/runs/7/plan.csv): No such file or "
       "directory; a relative DB= is taken from the folder of -C (" + here + "/runs/7)"},
      {"a file missing from the template", {"-C", "runs/9", "--from=template", "DB=case.csv", "GO"},
       "runs/9: kelvane: the template \"" + here + "/template\" has no \"Crop.PAR\", which the table names: run "
       "folder \"runs/9\" was not built (add the file to the template, or take its rows out of the table)"},
      {"a relative DB= with --from", {"-C", "runs/8", "--from=template", "DB=plan.csv", "GO"},
       "; a relative DB= is taken from the folder kelvane was started in (" + here +
           "), not from the run folder, which --from is to build"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessSetup setup;
    setup.folder = dir;
    setup.arguments = c.arguments;
    KelvaneProcess process(KELVANE_EXECUTABLE, setup);
    EXPECT_EQ(process.wait(), 1);
    EXPECT_NE(process.standard_error().find(c.said), std::string::npos) << process.standard_error();
    // The cases share this file, so a run that changed it would also spoil the cases after it.
    EXPECT_EQ(read_bytes(dir / "crop.par"), "TBASE 8.0\nRUE 3.0\n");
  }
}

TEST(Messages, DatabasePathsTakeBackslashesAsFnameDoes) {
  ScratchDir scratch;
  const fs::path& dir = scratch.path();
  write_bytes(dir / "crop.par", "TBASE 8.0\n");
  write_bytes(dir / "tables/plan.csv", "fname,line,item,cntnt\ncrop.par,1,1,9.5\n");
  ProcessSetup setup;
  setup.folder = dir;
  setup.arguments = {"DB=tables\\plan.csv", "GO"};
  KelvaneProcess process(KELVANE_EXECUTABLE, setup);
  EXPECT_EQ(process.wait(), 0) << process.standard_error();
  EXPECT_EQ(read_bytes(dir / "crop.par"), "TBASE 9.5\n");
}

}  // namespace
