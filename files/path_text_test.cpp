// Paths in messages show the folder a relative name was taken from.
#include "path_text.h"

#include "file_system.h"

#include <gtest/gtest.h>

#include "file_errors.h"
#include "posix_file.h"

namespace kelvane {
namespace {

// Compares path_text's wording with full paths built from the folder the test runs in, then checks
// that a failing open carries the same wording in its FileIoError. Nothing is created on disk, as
// path_text needs no existing file and the second test wants a missing one.
TEST(PathText, RelativeNamesShowTheFullPathTried) {
  const std::string cwd = std::filesystem::current_path().string();
  const struct {
    std::string path;
    std::string text;
  } cases[] = {
      {"crop.par", "\"crop.par\" (" + cwd + "/crop.par)"},
      {"model/../crop.par", "\"model/../crop.par\" (" + cwd + "/crop.par)"},
      {"/data/crop.par", "\"/data/crop.par\""},
      {"/data//x/../crop.par", "\"/data//x/../crop.par\" (/data/crop.par)"},
      {"", "\"\""},
  };
  // Each case is printed with its path on a mismatch, so a failure tells which one it was.
  for (const auto& c : cases) EXPECT_EQ(path_text(c.path), c.text) << c.path;
}

TEST(PathText, AMissingParameterFileIsNamedWithItsFolder) {
  const std::string name = "kelvane-no-such-folder/crop.par";
  try {
    open_for_reading(system_files(), name, "parameter file");
    // Reached only when nothing was thrown; without it an open that succeeds would pass the test.
    ADD_FAILURE() << "opened";
  } catch (const FileIoError& error) {
    EXPECT_EQ(std::string(error.what()), "cannot open parameter file \"" + name + "\" (" +
                                             std::filesystem::current_path().string() + "/" + name +
                                             "): No such file or directory");
  }
}

}  // namespace
}  // namespace kelvane
