// A manifest that cannot be read, or that is not a manifest.
#pragma once

#include <filesystem>
#include <string>

#include "errors.h"

namespace kelvane {

// The message names the manifest and says what is wrong with it.
class ManifestError : public FileError {
 public:
  ManifestError(const std::filesystem::path& path, const std::string& reason);
};

}  // namespace kelvane
