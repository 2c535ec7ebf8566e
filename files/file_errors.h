// The file operations' failures: a failed call (with the OS error code and
// the path) and a file refused before anything is written.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace kelvane {

// A failed file operation: carries the OS error code (2 for a missing file)
// and the path, and says in words which file failed and why.
class FileIoError : public std::runtime_error {
 public:
  FileIoError(int code, std::filesystem::path path, const std::string& message);

  int code() const { return code_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  int code_;
  std::filesystem::path path_;
};

// A file that the rewrite must not replace (not a regular file, not
// writable, hard-linked, or with metadata that cannot be kept). Thrown before
// anything is written; the message names the file and says what is wrong.
class RefusedFileError : public std::runtime_error {
 public:
  RefusedFileError(std::filesystem::path path, const std::string& reason);

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace kelvane
