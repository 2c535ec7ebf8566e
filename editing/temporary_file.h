// A temporary file beside the file it will replace: created exclusively,
// removed again unless it was renamed into place.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <utility>

#include "file_system.h"

namespace kelvane {

class TemporaryFile {
 public:
  TemporaryFile(FileSystem& files, std::filesystem::path path)
      : files_(files), path_(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (exists_) (void)files_.remove(path_);
  }

  const std::filesystem::path& path() const { return path_; }

  // Creates the file (readable and writable by its owner only, until the
  // caller says otherwise); 0 or the errno of create_exclusive.
  [[nodiscard]] int create(std::unique_ptr<WritableFile>& file) {
    const int error = files_.create_exclusive(path_, 0600, file);
    exists_ = error == 0;
    return error;
  }
  // After a rename, tried or done, the file is no longer this one's to remove.
  void renamed() { exists_ = false; }

 private:
  FileSystem& files_;
  std::filesystem::path path_;
  bool exists_ = false;
};

}  // namespace kelvane
