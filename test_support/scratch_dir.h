// A fresh folder per test under the system's temporary folder, removed with
// everything in it when the test ends.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kelvane::testing {

// A folder in memory where the system has one, for tests that flush many
// small files to disk; the temporary folder elsewhere.
std::filesystem::path memory_folder();

class ScratchDir {
 public:
  // A new folder in `base`. Throws std::runtime_error when none can be made.
  explicit ScratchDir(const std::filesystem::path& base = std::filesystem::temp_directory_path());
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir();

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
  // The path of `name` in the folder, as text for the calls that take text.
  std::string file(std::string_view name) const { return (path_ / name).string(); }
  // Writes `bytes` to `name` in the folder and returns its path as text.
  std::string write(std::string_view name, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

}  // namespace kelvane::testing
