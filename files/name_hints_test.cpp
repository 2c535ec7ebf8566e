// Windows paths told apart from names this system takes, and a missing
// name matched to one on disk that differs only in case.
#include "name_hints.h"

#include <gtest/gtest.h>

#include "file_bytes.h"
#include "scratch_dir.h"

namespace kelvane {
namespace {

TEST(NameHints, WindowsPathsAreNamedAsSuch) {
  const struct {
    const char* name;
    std::optional<std::string> kind;
  } cases[] = {
      {"C:\\models\\crop.par", "a Windows path (drive C:)"},
      {"d:/models/crop.par", "a Windows path (drive d:)"},
      {"C:", "a Windows path (drive C:)"},
      {"\\\\server\\share\\crop.par", "a Windows network path (\\\\server\\share)"},
      {"\\\\server", "a Windows network path (\\\\server)"},
      {"C:crop.par", std::nullopt},  // a name with a colon, as Linux allows
      {"models/crop.par", std::nullopt},
      {"//server/share/crop.par", std::nullopt},  // a path here
      {"/models/crop.par", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(windows_path_kind(c.name), c.kind) << c.name;
}

TEST(NameHints, ANameThatDiffersOnlyInCaseIsFound) {
  testing::ScratchDir dir;
  testing::write_bytes(dir.path() / "crop.par", "1\n");
  testing::write_bytes(dir.path() / "sub/Soil.par", "1\n");
  testing::write_bytes(dir.path() / "sub/SOIL.PAR", "1\n");
  const struct {
    const char* name;
    std::optional<std::string> found;
  } cases[] = {
      {"Crop.PAR", "crop.par"},
      {"crop.par", std::nullopt},  // itself
      {"crop.parx", std::nullopt},
      {"sub/soil.par", std::nullopt},  // two candidates: neither is named
      {"nowhere/crop.par", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(name_differing_in_case(system_files(), dir.path() / c.name), c.found) << c.name;
}

}  // namespace
}  // namespace kelvane
