// The editing core's one door to the operating system's file calls: owned
// file descriptors, and failed calls turned into FileIoError.
#pragma once

#include <sys/stat.h>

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

// Throws FileIoError(code, path, "<doing> \"<path>\": <the system's words>").
[[noreturn]] void throw_file_error(int code, const std::filesystem::path& path,
                                   std::string_view doing);

// Opens an existing file for reading; a folder is refused as EISDIR.
UniqueFd open_for_reading(const std::filesystem::path& path, std::string_view what);
struct stat status_of(int fd, const std::filesystem::path& path);
// Creates `path` afresh (a file left there is removed first) for writing,
// readable and writable by its owner only until the caller says otherwise.
UniqueFd create_for_writing(const std::filesystem::path& path, std::string_view what);

// Gives the file the owner, group and permission bits of `model`. The owner
// can be given only by a privileged process; elsewhere it stays the caller's.
void copy_owner_and_mode(int fd, const struct stat& model, const std::filesystem::path& path,
                         std::string_view what);
// rename(2): 0 or its errno.
[[nodiscard]] int rename_file(const std::filesystem::path& from, const std::filesystem::path& to);
// Removes a file on a path that already fails; the outcome cannot help.
void remove_quietly(const std::filesystem::path& path) noexcept;
// Flushes a folder's entries to disk, so that a rename in it survives a crash.
// Best effort: some file systems cannot sync a folder, and the rename is done.
void sync_folder_quietly(const std::filesystem::path& folder) noexcept;

// Asks the system to start writing a range of the file to disk, without
// waiting; nothing where the system has no such call.
void start_writeback(int fd, std::uint64_t offset, std::uint64_t length) noexcept;

// read(2) and write(2) that retry on EINTR and on short writes; they return
// 0 or the errno of the failure, for the caller to name its file.
[[nodiscard]] int read_some(int fd, char* buffer, std::size_t size, std::size_t& got);
// pread(2) likewise: reads at `offset` without moving the file position.
[[nodiscard]] int read_at(int fd, char* buffer, std::size_t size, std::uint64_t offset,
                          std::size_t& got);
[[nodiscard]] int write_all(int fd, const char* bytes, std::size_t size);

}  // namespace kelvane
