// --verify on the command line: what it prints and its exit status.
#include "verify_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "exit_status.h"
#include "file_bytes.h"
#include "manifest.h"
#include "scratch_dir.h"
#include "sha256.h"

namespace kelvane {
namespace {

using testing::ScratchDir;
using testing::write_bytes;

TEST(VerifyCommandTest, ListsWhatNoLongerMatchesAndFailsOnlyThen) {
  ScratchDir dir;
  write_bytes(dir / "crop.par", "after");
  Manifest manifest;
  manifest.files = {{{"crop.par", "", {}}, std::nullopt, sha256_hex("after")}};
  // The run folder's own manifest, found in the working folder.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  write_manifest(manifest, std::string(kManifestFileName), system_files());
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(verify_command(system_files(), "", out, err), kExitSuccess);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "kelvane: 1 of 1 file match kelvane-run.json\n");

  write_bytes("crop.par", "changed");
  out.str("");
  EXPECT_EQ(verify_command(system_files(), kManifestFileName.data(), out, err), kExitRunFailed);
  EXPECT_EQ(out.str(), "crop.par: changed since the run\n");

  err.str("");
  EXPECT_EQ(verify_command(system_files(), "other.json", out, err), kExitRunFailed);
  EXPECT_NE(err.str().find("other.json"), std::string::npos) << err.str();
  std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace kelvane
