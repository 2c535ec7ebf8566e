// The file operations' failures: a failed call (with the OS error code and
// the path) and a file refused before anything is written.
#pragma once

#include <filesystem>
#include <string>

#include "errors.h"

namespace kelvane {

// A failed file operation: carries the OS error code (2 for a missing file)
// and the path, and says in words which file failed and why.
class FileIoError : public FileError {
 public:
  FileIoError(int code, std::filesystem::path path, const std::string& message);
};

// A file that the rewrite must not replace (not a regular file, not
// writable, hard-linked, or with metadata that cannot be kept). Thrown before
// anything is written; the message names the file and says what is wrong.
class RefusedFileError : public FileError {
 public:
  RefusedFileError(const std::filesystem::path& path, const std::string& reason);
};

}  // namespace kelvane
