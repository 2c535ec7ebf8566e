// What the line reader and the line writer have in common: an open file of
// the file operations, its name for the error messages, and one buffer.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "posix_file.h"

namespace kelvane {

template <typename File>
class BufferedFile {
 public:
  static constexpr std::size_t kDefaultBufferSize = std::size_t{1} << 20;

 protected:
  // `what` names the file in error messages ("parameter file").
  BufferedFile(std::unique_ptr<File> file, std::filesystem::path path, std::string what,
               std::size_t buffer_size)
      : file_(std::move(file)),
        path_(std::move(path)),
        what_(std::move(what)),
        buffer_(new char[buffer_size]),
        capacity_(buffer_size) {}

  // Throws FileIoError: "<doing> <what> \"<path>\": <the system's words>".
  [[noreturn]] void fail(int code, std::string_view doing) const {
    throw_file_error(code, path_, std::string(doing) + " " + what_);
  }

  std::unique_ptr<File> file_;
  std::filesystem::path path_;
  std::string what_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
};

}  // namespace kelvane
