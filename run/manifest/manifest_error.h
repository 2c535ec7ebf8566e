// A manifest that cannot be read, or that is not a manifest.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace kelvane {

// The message names the manifest and says what is wrong with it.
class ManifestError : public std::runtime_error {
 public:
  ManifestError(std::filesystem::path path, const std::string& reason);

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace kelvane
