// SHA-256 digests in lowercase hex, through nettle: of bytes in memory and of
// a file's content.
#pragma once

#include <nettle/sha2.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "errors.h"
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

// Asked between the reads of a file: true stops the hashing.
using HashStop = std::function<bool()>;

// The name leads to something that is not a regular file: not read.
class NotRegularFileError : public FileError {
 public:
  NotRegularFileError(const std::filesystem::path& path, std::string kind);
  // "a character device", "a FIFO", "a folder"...
  const std::string& kind() const { return kind_; }

 private:
  std::string kind_;
};

// A stop came while a file was hashed.
class HashingStopped : public StopError {
 public:
  HashingStopped() : StopError("stopped while hashing") {}
};

// The digest of the content of the regular file `path` leads to; nothing
// where no file is there. A symbolic link is resolved before the open, which
// follows none (O_NOFOLLOW) and waits on nothing (O_NONBLOCK); the file is
// read only once fstat has shown it to be a regular file, so that a device
// or a FIFO is never read: NotRegularFileError. `stopped` is asked between
// reads: HashingStopped. Throws FileIoError naming the file, as `what`, when
// it cannot be read.
std::optional<std::string> file_sha256(FileSystem& files, const std::filesystem::path& path, std::string_view what,
                                       const HashStop& stopped = {});

}  // namespace kelvane
