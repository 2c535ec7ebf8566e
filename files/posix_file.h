// The system calls beneath the file operations: owned file descriptors,
// calls that retry where the system asks for it, and failed calls turned
// into FileIoError. The FileSystem of the system calls is built on these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace kelvane {

// Owns a file descriptor and closes it when it goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  int release();
  // Closes without looking at the outcome: for paths that already fail.
  void reset();
  // Closes and returns errno of a failed close, 0 when it worked.
  int close();

 private:
  int fd_ = -1;
};

// Throws FileIoError(code, path, "<doing> <path_text(path)>: <the system's words>").
[[noreturn]] void throw_file_error(int code, const std::filesystem::path& path,
                                   std::string_view doing);

// read(2) and write(2) that retry on EINTR and on short writes; they return
// 0 or the errno of the failure, for the caller to name its file.
[[nodiscard]] int read_some(int fd, char* buffer, std::size_t size, std::size_t& got);
// pread(2) likewise: reads at `offset` without moving the file position.
[[nodiscard]] int read_at(int fd, char* buffer, std::size_t size, std::uint64_t offset,
                          std::size_t& got);
[[nodiscard]] int write_all(int fd, const char* bytes, std::size_t size);

}  // namespace kelvane
