// --verify on the command line: what it prints and its exit status.
#include "verify_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "exit_status.h"
#include "file_bytes.h"
#include "manifest.h"
#include "scratch_dir.h"
#include "sha256.h"
#include "template_record.h"

namespace kelvane {
namespace {

using testing::ScratchDir;
using testing::write_bytes;

// Runs `verify_command` on real files in a scratch folder and compares its two streams and its
// status with exact text. Each test makes the scratch folder the working folder, writes a manifest
// there, changes files after it and verifies again. The working folder belongs to the whole
// process, so each test puts the previous one back at its end.
TEST(VerifyCommandTest, ListsWhatNoLongerMatchesAndFailsOnlyThen) {
  ScratchDir dir;
  write_bytes(dir / "crop.par", "after");
  Manifest manifest;
  manifest.files = {{{"crop.par", "", {}}, std::nullopt, sha256_hex("after")}};
  // The run folder's own manifest, found in the working folder.
  const std::filesystem::path previous = std::filesystem::current_path();
  // Needed before the manifest is written: its name is relative, and an empty `manifest_path` is
  // looked up from the working folder too.
  std::filesystem::current_path(dir.path());
  write_manifest(manifest, std::string(kManifestFileName), system_files());
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(verify_command(system_files(), "", out, err), kExitSuccess);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "kelvane: 1 of 1 file match kelvane-run.json\n");

  write_bytes("crop.par", "changed");
  // Only `out` is emptied, as `err` is not compared after this call; it is emptied before the next
  // one, whose message is searched.
  out.str("");
  EXPECT_EQ(verify_command(system_files(), kManifestFileName.data(), out, err), kExitRunFailed);
  EXPECT_EQ(out.str(), "crop.par: changed since the run\n");

  err.str("");
  EXPECT_EQ(verify_command(system_files(), "other.json", out, err), kExitRunFailed);
  EXPECT_NE(err.str().find("other.json"), std::string::npos) << err.str();
  std::filesystem::current_path(previous);
}

// The template's links and files are counted apart from the files the run
// wrote: a changed template file leaves the written file matching, and no
// count runs below nothing.
TEST(VerifyCommandTest, CountsTheTemplateApartFromTheFiles) {
  ScratchDir dir;
  write_bytes(dir / "crop.par", "after");
  write_bytes(dir / "template" / "rain.dat", "r 1");
  Manifest manifest;
  manifest.files = {{{"crop.par", "", {}}, std::nullopt, sha256_hex("after")}};
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  write_manifest(manifest, std::string(kManifestFileName), system_files());
  std::filesystem::create_symlink(dir / "template" / "rain.dat", "rain.dat");
  // The target is never created, so this link dangles and its template file counts as changed.
  std::filesystem::create_symlink(dir / "template" / "gone.dat", "gone.dat");
  TemplateRecord record = record_template(system_files(), dir / "template", dir.path());
  record.links.push_back("gone.dat");
  record.files.push_back({"gone.dat", 1, 1, 1});
  add_template_record(system_files(), kManifestFileName.data(), record);
  // Rewritten only after the record was taken, and longer than before (12 bytes against 3), so the
  // difference does not hang on the file's time alone.
  write_bytes("template/rain.dat", "r 2, changed");

  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(verify_command(system_files(), "", out, err), kExitRunFailed);
  EXPECT_EQ(out.str(), "rain.dat: changed in the template since the folder was built\n"
                       "gone.dat: changed in the template since the folder was built\n");
  // Two of the four template entries are listed on `out`, which leaves 4 - 2 = 2 as built, while
  // crop.par still matches.
  EXPECT_EQ(err.str(), "kelvane: 1 of 1 file match kelvane-run.json; 2 of 4 template links and files are as built\n");
  std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace kelvane
