// Every file a run writes besides the parameter files (the report, the
// capture, the manifests) is checked before anything changes: none replaces
// the table, a parameter file, a backup, another output, or anything that is
// not a regular file (devices in a private mount namespace, as root). Relative
// output paths are the starting folder's, with or without a run folder.
#include "report_path_check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "change_report.h"
#include "file_bytes.h"
#include "manifest.h"
#include "params_tables.h"
#include "run_test_kit.h"
#include "scratch_dir.h"
#include "sha256.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::write_bytes;

// What a run must leave exactly as it was, by name: the digests of the files.
std::map<std::string, std::string> snapshot(const fs::path& folder, const std::vector<std::string>& names) {
  std::map<std::string, std::string> bytes;
  for (const std::string& name : names) bytes[name] = sha256_hex(read_bytes(folder / name));
  return bytes;
}

enum class Output { kCapture, kManifest, kReport };

void ask_for(RunRequest& options, Output output, const std::string& path) {
  switch (output) {
    case Output::kCapture: options.capture_path = path; break;
    case Output::kManifest: options.manifest_path = path; break;
    case Output::kReport: options.report_path = path; break;
  }
}

// The run's files by any spelling, with the run going through or failing its
// check, as a run or a dry run: refused with nothing changed.
TEST(OutputPaths, NoOutputReplacesAFileOfTheRun) {
  testing::ScratchDir dir(testing::memory_folder());  // many runs, each flushed
  InFolder in(dir.path().string());
  fs::create_directory(dir / "sub");
  fs::create_symlink(dir / "crop.par", dir / "link-to-crop");
  const struct {
    const char* name;
    Output output;
    std::string target;
    std::string said;
  } cases[] = {
      {"capture over the parameter file", Output::kCapture, "crop.par", "is the parameter file \"crop.par\""},
      {"capture through another spelling", Output::kCapture, "sub/../crop.par", "is the parameter file"},
      {"capture through a link", Output::kCapture, "link-to-crop", "is the parameter file"},
      {"capture over the backup", Output::kCapture, "crop.par.bak", "is the backup copy"},
      {"capture over the table", Output::kCapture, "plan.sqlite", "is the table's own file"},
      {"manifest over the backup", Output::kManifest, "crop.par.bak", "is the backup copy"},
      {"manifest over the parameter file", Output::kManifest, "crop.par", "is the parameter file"},
      {"manifest over the table", Output::kManifest, "plan.sqlite", "is the table's own file"},
      {"report over the table", Output::kReport, "plan.sqlite", "is the table's own file"},
  };
  const std::vector<std::string> kept = {"crop.par", "crop.par.bak", "plan.sqlite"};
  for (const auto& c : cases) {
    for (const bool failing : {false, true}) {
      for (const bool dry : {false, true}) {
        SCOPED_TRACE(::testing::Message() << c.name << (failing ? ", a failing row" : "") << (dry ? ", dry run" : ""));
        write_bytes(dir / "crop.par", "TBASE 8.0\r\nRUE 1.25\r\n");
        write_bytes(dir / "crop.par.bak", "TBASE 7.0\r\n");
        std::vector<TableRow> rows = {{"crop.par", 1, 1, "9.5"}};
        if (failing) rows.emplace_back("crop.par", 7, 1, "1");
        fs::remove(dir / "plan.sqlite");
        write_change_table("plan.sqlite", rows);
        const auto before = snapshot(dir.path(), kept);
        FileRun run("plan.sqlite");
        ask_for(run.request, c.output, c.target);
        try {
          dry ? run.dry() : run.go();
          ADD_FAILURE() << "no error";
        } catch (const OutputPathError& error) {
          EXPECT_NE(std::string(error.what()).find(c.said), std::string::npos) << error.what();
          EXPECT_NE(std::string(error.what()).find("nothing was changed"), std::string::npos) << error.what();
        }
        EXPECT_EQ(snapshot(dir.path(), kept), before);
      }
    }
  }
}

// The files the run reads are no outputs either: the values file, any file
// or new name inside the template of a run folder (never written, as the
// README says), and the back end an Access front end's linked table reads
// its rows from. Refused by their own name, another spelling or a link,
// with nothing changed.
TEST(OutputPaths, NoOutputReplacesAFileTheRunReads) {
  testing::ScratchDir dir;
  InFolder in(dir.path().string());
  write_bytes(dir / "crop.par", "TBASE 8.0\nRUE 1.25\nx 1\nTB 1 2 3\n");
  write_bytes(dir / "soil.par", "a\nb\nc\nK 0.5\n");
  write_bytes(dir / "values.csv", "name,value\nrue,0.9\n");
  write_bytes(dir / "model" / "crop.par", "TBASE 8.0\n");
  fs::create_directory_symlink(dir / "model", dir / "model-link");
  fs::create_symlink(dir / "values.csv", dir / "link-to-values");
  fs::copy_file(testing::test_data("access-linked/front.mdb"), dir / "front.mdb");
  fs::copy_file(testing::test_data("access-linked/store.mdb"), dir / "store.mdb");
  write_change_table("plan.sqlite", {{"crop.par", 1, 1, "9.5"}});
  const auto in_place = [](FileRun& run) { run.request.values_path = "values.csv"; };
  const auto from_model = [](FileRun& run) {
    run.request.template_folder = "model";
    run.request.run_folder = "runs/1";
  };
  const auto linked = [](FileRun& run) { run.table = "cdypflan"; };
  const struct {
    const char* name;
    std::function<void(FileRun&)> ask;
    std::string database;
    std::string target;
    std::string said;
  } cases[] = {
      {"the values file", in_place, "plan.sqlite", "values.csv", "is the values file \"" + dir.file("values.csv")},
      {"the values file by a link", in_place, "plan.sqlite", "link-to-values", "is the values file"},
      {"a template file", from_model, "plan.sqlite", "model/crop.par", "is inside the template folder"},
      {"a new name in the template", from_model, "plan.sqlite", "model/report.csv", "is inside the template folder"},
      {"a template file by a linked folder", from_model, "plan.sqlite", "model-link/crop.par",
       "is inside the template folder"},
      {"the back end of a linked table", linked, "front.mdb", "store.mdb", "a linked table of"},
      {"the back end by another spelling", linked, "front.mdb", "./sub/../store.mdb", "a linked table of"},
  };
  fs::create_directory(dir / "sub");
  const std::vector<std::string> kept = {"crop.par", "soil.par", "values.csv", "model/crop.par", "store.mdb",
                                         "front.mdb"};
  const auto before = snapshot(dir.path(), kept);
  for (const auto& c : cases) {
    for (const Output output : {Output::kCapture, Output::kManifest, Output::kReport}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", output " << static_cast<int>(output));
      FileRun run(dir.file(c.database));
      std::ostringstream warnings;  // "no row uses the value of rue"
      run.warnings = &warnings;
      c.ask(run);
      ask_for(run.request, output, c.target);
      try {
        run.go();
        ADD_FAILURE() << "no error";
      } catch (const OutputPathError& error) {
        EXPECT_NE(std::string(error.what()).find(c.said), std::string::npos) << error.what();
      }
      EXPECT_EQ(snapshot(dir.path(), kept), before);
      EXPECT_FALSE(fs::exists(dir / "model" / "report.csv"));
      EXPECT_FALSE(fs::exists(dir / "runs" / "1"));
    }
  }
}

// Two outputs at one path: the later would replace the earlier.
TEST(OutputPaths, TwoOutputsAtOnePathAreRefused) {
  testing::ScratchDir dir;
  InFolder in(dir.path().string());
  write_bytes(dir / "crop.par", "TBASE 8.0\n");
  write_change_table("plan.sqlite", {{"crop.par", 1, 1, "9.5"}});
  FileRun run("plan.sqlite");
  run.request.capture_path = "out.csv";
  run.request.manifest_path = "./out.csv";
  EXPECT_THROW(run.go(), OutputPathError);
  EXPECT_EQ(read_bytes(dir / "crop.par"), "TBASE 8.0\n");
  EXPECT_FALSE(fs::exists(dir / "crop.par.bak"));
  EXPECT_FALSE(fs::exists(dir / "out.csv"));
}

// Something there that is not a regular file is refused, never replaced.
TEST(OutputPaths, ATargetThatIsNoRegularFileIsRefused) {
  testing::ScratchDir dir;
  InFolder in(dir.path().string());
  write_bytes(dir / "crop.par", "TBASE 8.0\n");
  write_change_table("plan.sqlite", {{"crop.par", 1, 1, "9.5"}});
  ASSERT_EQ(::mkfifo("fifo", 0644), 0);
  fs::create_directory("folder");
  fs::create_symlink(dir / "fifo", "link-to-fifo");
  for (const Output output : {Output::kCapture, Output::kManifest}) {
    for (const std::string target : {"fifo", "folder", "link-to-fifo"}) {
      SCOPED_TRACE(target);
      FileRun run("plan.sqlite");
      ask_for(run.request, output, target);
      try {
        run.go();
        ADD_FAILURE() << "no error";
      } catch (const OutputPathError& error) {
        EXPECT_NE(std::string(error.what()).find("is there and is not a regular file"), std::string::npos)
            << error.what();
      }
      EXPECT_EQ(read_bytes(dir / "crop.par"), "TBASE 8.0\n");
    }
  }
  EXPECT_TRUE(fs::is_fifo("fifo"));
  EXPECT_TRUE(fs::is_directory("folder"));
  EXPECT_TRUE(fs::is_symlink("link-to-fifo"));
}

// A run folder's run works inside its folder; the outputs still land where
// the run started, as the report always did.
TEST(OutputPaths, RelativeOutputsAreTheStartingFoldersWithARunFolder) {
  testing::ScratchDir dir;
  InFolder in(dir.path().string());
  write_bytes(dir / "model" / "crop.par", "TBASE 8.0\n");
  write_change_table("plan.sqlite", {{"crop.par", 1, 1, "9.5"}});
  FileRun run(dir.file("plan.sqlite"));
  run.request.template_folder = "model";
  run.request.run_folder = "runs/1";
  run.request.capture_path = "capture.csv";
  run.request.report_path = "report.csv";
  run.request.manifest_path = "manifest.json";
  run.go();
  EXPECT_EQ(read_bytes(dir / "runs" / "1" / "crop.par"), "TBASE 9.5\n");
  EXPECT_EQ(read_bytes(dir / "capture.csv"), "fname,line,item,cntnt\r\ncrop.par,1,1,8.0\r\n");
  EXPECT_TRUE(fs::exists(dir / "report.csv"));
  EXPECT_TRUE(fs::exists(dir / "manifest.json"));
  for (const char* stray : {"capture.csv", "report.csv", "manifest.json"})
    EXPECT_FALSE(fs::exists(dir / "runs" / "1" / stray)) << stray;
}

// The run folder's own manifest is an output like the others: a row that
// names it fails the check, and no folder is left.
TEST(OutputPaths, ARowNamingTheRunFoldersManifestFailsTheCheck) {
  testing::ScratchDir dir;
  InFolder in(dir.path().string());
  write_bytes(dir / "model" / "kelvane-run.json", "x 1\n");
  for (const std::string name : {"kelvane-run.json", "./kelvane-run.json"}) {
    SCOPED_TRACE(name);
    fs::remove(dir / "plan.sqlite");
    write_change_table("plan.sqlite", {{name, 1, 1, "2"}});
    FileRun run(dir.file("plan.sqlite"));
    run.request.template_folder = "model";
    run.request.run_folder = "runs/1";
    try {
      run.go();
      ADD_FAILURE() << "no error";
    } catch (const OutputPathError& error) {
      EXPECT_NE(std::string(error.what()).find("manifest \"kelvane-run.json\" is the parameter file"),
                std::string::npos)
          << error.what();
    }
    EXPECT_FALSE(fs::exists(dir / "runs" / "1"));
    EXPECT_EQ(read_bytes(dir / "model" / "kelvane-run.json"), "x 1\n");
  }
}

// In a child with a mount namespace of its own and a /dev of its own, so
// that a fault replaces no device of the machine: `check` returns what went
// wrong, empty when nothing did.
std::string in_private_dev(const std::function<std::string()>& check, std::string& skipped) {
  if (::geteuid() != 0) {
    skipped = "needs root, for a mount namespace with a /dev of its own";
    return {};
  }
  int result[2];
  if (::pipe(result) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(result[0]);
    std::string said;
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("none", "/dev", "tmpfs", 0, nullptr) != 0) {
      said = "skip: no mount namespace here (" + std::string(std::strerror(errno)) + ")";
    } else {
      said = check();
    }
    (void)!::write(result[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(result[1]);
  std::string said;
  char buffer[4096];
  for (ssize_t got; (got = ::read(result[0], buffer, sizeof buffer)) > 0;) said.append(buffer, got);
  ::close(result[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (said.starts_with("skip: ")) {
    skipped = said.substr(6);
    return {};
  }
  return said;
}

// As root even a dry run once put a plain file where /dev/null was.
TEST(OutputPaths, DevicesAreNeverReplacedEvenAsRoot) {
  testing::ScratchDir dir;
  std::string skipped;
  const std::string problems = in_private_dev([&]() -> std::string {
    if (::mknod("/dev/null", S_IFCHR | 0666, makedev(1, 3)) != 0 ||
        ::mknod("/dev/zero", S_IFCHR | 0666, makedev(1, 5)) != 0 ||
        ::mknod("/dev/loop9", S_IFBLK | 0660, makedev(7, 9)) != 0 || ::symlink("/dev/null", "/dev/null-link") != 0)
      return "cannot make the devices: " + std::string(std::strerror(errno));
    InFolder in(dir.path().string());
    write_change_table("plan.sqlite", {{"crop.par", 1, 1, "9.5"}});
    std::string said;
    for (const Output output : {Output::kCapture, Output::kManifest, Output::kReport}) {
      for (const char* device : {"/dev/null", "/dev/zero", "/dev/loop9", "/dev/null-link"}) {
        for (const bool dry : {false, true}) {
          write_bytes(dir / "crop.par", "TBASE 8.0\n");
          FileRun run("plan.sqlite");
          ask_for(run.request, output, device);
          bool refused = false;
          try {
            dry ? run.dry() : run.go();
          } catch (const OutputPathError&) {
            refused = true;
          }
          struct stat status {};
          const std::string where = std::string(device) + (dry ? " (dry run)" : "") + ": ";
          if (!refused) said += where + "not refused\n";
          if (::stat("/dev/null", &status) != 0 || !S_ISCHR(status.st_mode) || status.st_rdev != makedev(1, 3))
            said += where + "/dev/null is no longer the device\n";
          if (::stat("/dev/zero", &status) != 0 || !S_ISCHR(status.st_mode))
            said += where + "/dev/zero is no longer the device\n";
          if (::lstat("/dev/loop9", &status) != 0 || !S_ISBLK(status.st_mode))
            said += where + "/dev/loop9 is no longer the device\n";
          if (::lstat("/dev/null-link", &status) != 0 || !S_ISLNK(status.st_mode))
            said += where + "/dev/null-link is no longer the link\n";
          if (read_bytes(dir / "crop.par") != "TBASE 8.0\n") said += where + "crop.par changed\n";
        }
      }
    }
    return said;
  }, skipped);
  if (!skipped.empty()) GTEST_SKIP() << skipped;
  EXPECT_EQ(problems, "");
}

// As root in a batch job, standard output a file: --report=/dev/stdout once
// put a plain file where the link /dev/stdout was. Every output through
// /dev/stdout, /dev/stderr or a link to them is refused, the links and the
// job's output as they were.
TEST(OutputPaths, StandardStreamsAreNeverReplacedEvenAsRoot) {
  testing::ScratchDir dir;
  std::string skipped;
  const std::string problems = in_private_dev([&]() -> std::string {
    if (::symlink("/proc/self/fd/1", "/dev/stdout") != 0 || ::symlink("/proc/self/fd/2", "/dev/stderr") != 0)
      return "cannot make the links: " + std::string(std::strerror(errno));
    InFolder in(dir.path().string());
    write_bytes(dir / "job.out", "step 1\n");
    const int job = ::open("job.out", O_WRONLY | O_APPEND);
    if (job < 0 || ::dup2(job, 1) != 1 || ::dup2(job, 2) != 2) return "cannot send the output to job.out";
    ::close(job);
    fs::create_symlink("/dev/stdout", "out.csv");
    write_change_table("plan.sqlite", {{"crop.par", 1, 1, "9.5"}});
    std::string said;
    for (const Output output : {Output::kCapture, Output::kManifest, Output::kReport}) {
      for (const char* stream : {"/dev/stdout", "/dev/stderr", "out.csv"}) {
        write_bytes(dir / "crop.par", "TBASE 8.0\n");
        FileRun run("plan.sqlite");
        ask_for(run.request, output, stream);
        const std::string where = std::string(stream) + " (" + std::to_string(static_cast<int>(output)) + "): ";
        try {
          run.go();
          said += where + "not refused\n";
        } catch (const OutputPathError&) {
        }
        struct stat status {};
        for (const char* link : {"/dev/stdout", "/dev/stderr", "out.csv"})
          if (::lstat(link, &status) != 0 || !S_ISLNK(status.st_mode)) said += where + link + " is no longer a link\n";
        if (read_bytes(dir / "job.out").rfind("step 1\n", 0) != 0) said += where + "job.out lost what it held\n";
        if (read_bytes(dir / "crop.par") != "TBASE 8.0\n") said += where + "crop.par changed\n";
      }
    }
    return said;
  }, skipped);
  if (!skipped.empty()) GTEST_SKIP() << skipped;
  EXPECT_EQ(problems, "");
}

}  // namespace
}  // namespace kelvane
