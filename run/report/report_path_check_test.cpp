// The report's path against the files of the run: the table, a parameter
// file or its backup under any spelling is refused; anything else passes.
#include "report_path_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "change_report.h"
#include "connection_string.h"
#include "fault_injecting_files.h"
#include "scratch_dir.h"

namespace kelvane {
namespace {

TEST(ReportPathCheck, FilesOfTheRunAreRefusedUnderAnySpelling) {
  testing::ScratchDir dir;
  const std::string table = dir.write("plan.sqlite", "tables");
  const std::string a = dir.write("a.par", "1\r\n");
  dir.write("a.par.bak", "0\r\n");
  const std::string other = dir.write("other.csv", "an older report");
  std::filesystem::create_directory(dir.file("sub"));
  std::filesystem::create_symlink(a, dir.file("link-to-a"));
  const std::string table_said = "is the table's own file \"" + table + "\"";
  const std::string a_said = "is the parameter file \"" + a + "\" of the run";
  const struct {
    std::string report;
    std::string said;  // empty: passes
  } cases[] = {
      {table, table_said},
      {a, a_said},
      {dir.file("sub/../a.par"), a_said},
      {dir.file("link-to-a"), a_said},
      {a + ".bak", "is the backup copy of the parameter file \"" + a + "\" of the run"},
      {dir.file("b.par.bak"), "is the backup copy of the parameter file \"" + dir.file("b.par") +
                                  "\" of the run"},  // neither there yet
      {other, ""},
      {dir.file("new.csv"), ""},
      {"-", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    try {
      RunInputs inputs;
      inputs.table = table;
      inputs.fnames = {a, dir.file("b.par")};
      check_report_path(c.report, inputs, system_files());
      EXPECT_EQ(c.said, "") << "no error";
    } catch (const ReportPathError& error) {
      EXPECT_EQ(std::string(error.what()),
                "change report \"" + c.report + "\" " + c.said + "; nothing was changed");
    }
  }
}

// A batch job's standard output is a file: /dev/stdout leads there through
// /proc/self/fd/1, and a durable replace would put a plain file in place of
// the link. Nothing reached through /dev or /proc is an output, whatever it
// leads to; /dev/shm, a memory file system for files, is one like any
// other. On the fake, so that no device of the machine is at stake.
TEST(ReportPathCheck, NothingReachedThroughDevOrProcIsAnOutput) {
  testing::FaultInjectingFiles disk;
  disk.put_file("/jobs/slurm-7.out", "step 1\n");
  disk.put_link("/proc/self/fd/1", "/jobs/slurm-7.out");
  disk.put_link("/dev/stdout", "/proc/self/fd/1");
  disk.put_link("/dev/fd", "/proc/self/fd");
  disk.add_folder("/dev/shm");
  disk.put_link("/jobs/out.csv", "/dev/stdout");  // a user's link into /dev
  disk.put_link("/jobs/hop.csv", "out.csv");      // and one to that link
  disk.put_link("/jobs/devices", "/dev");          // a folder on the way
  const auto before = disk.tree_of("/");
  const struct {
    std::string path;
    std::string said;  // empty: passes
  } cases[] = {
      {"/dev/stdout", "\"/dev/stdout\" is under /dev or /proc"},
      {"/dev/stderr", "\"/dev/stderr\" is under /dev or /proc"},  // not there yet
      {"/dev/fd/1", "\"/dev/fd/1\" is under /dev or /proc"},
      {"/proc/self/fd/1", "\"/proc/self/fd/1\" is under /dev or /proc"},
      {"/dev/../dev/stdout", "leads to \"/dev/stdout\""},
      {"/jobs/out.csv", "leads to \"/dev/stdout\", which is under /dev or /proc"},
      {"/jobs/hop.csv", "leads to \"/dev/stdout\""},
      {"/jobs/devices/stdout", "leads to \"/dev/stdout\""},
      {"/jobs/devices/new.csv", "leads to \"/dev/new.csv\""},
      {"/dev/shm/report.csv", ""},
      {"/jobs/report.csv", ""},
  };
  for (const std::string& what : {kOutputReport, kOutputCapture, kOutputManifest}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(what + " " + c.path);
      try {
        check_output_paths({{what, c.path}}, RunInputs{}, disk);
        EXPECT_EQ(c.said, "") << "no error";
      } catch (const OutputPathError& error) {
        EXPECT_NE(c.said, "") << error.what();
        EXPECT_NE(std::string(error.what()).find(c.said), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("also not by root"), std::string::npos) << error.what();
      }
    }
  }
  EXPECT_EQ(disk.tree_of("/"), before);
}

TEST(ReportPathCheck, TableFileReadFromTheConnectionString) {
  // The semicolon in the file name must survive building and parsing, though it also separates
  // properties.
  EXPECT_EQ(database_file_of(build_connection_string("/data/plan;1.mdb")), "/data/plan;1.mdb");
  // Covers the keyword in lower case and the trailing blanks together.
  EXPECT_EQ(database_file_of("Provider=x;data source=t.csv   "), "t.csv");
  EXPECT_EQ(database_file_of("Provider=x"), "");
}

}  // namespace
}  // namespace kelvane
