// SHA-256 digests in lowercase hex, through nettle: of bytes in memory and of
// a file's content.
#pragma once

#include <nettle/sha2.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "file_system.h"

namespace kelvane {

// A digest fed piece by piece.
class Sha256 {
 public:
  Sha256();

  void add(std::string_view bytes);
  // The digest of all that was added, in lowercase hex; starts over.
  std::string hex();

 private:
  sha256_ctx context_{};
};

std::string sha256_hex(std::string_view bytes);

// The digest of the file's content as reading it gives it (through a link,
// to its target); nothing where no file is there. Throws FileIoError naming
// the file, as `what`, when it cannot be read.
std::optional<std::string> file_sha256(const std::filesystem::path& path, std::string_view what,
                                       FileSystem& files = system_files());

}  // namespace kelvane
