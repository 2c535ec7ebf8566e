// mkdtemp gives a name no other test (or test process running in parallel
// under ctest -j) can hold; removal ignores errors so a test that made a
// folder read-only still ends cleanly.
#include "scratch_dir.h"

#include "file_bytes.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace kelvane::testing {

std::filesystem::path memory_folder() {
  std::error_code ignored;
  return std::filesystem::is_directory("/dev/shm", ignored) ? std::filesystem::path("/dev/shm")
                                                            : std::filesystem::temp_directory_path();
}

ScratchDir::ScratchDir(const std::filesystem::path& base) {
  std::string pattern = (base / "kelvane-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
  path_ = pattern;
}

std::string ScratchDir::write(std::string_view name, std::string_view bytes) const {
  write_bytes(path_ / name, bytes);
  return file(name);
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace kelvane::testing
