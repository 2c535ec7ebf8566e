// The file operations of the rewrite, the backup and the turn lock, behind
// one small interface: the system calls by default, a fake that injects
// faults and power losses in tests. Operations return 0 or an errno, so that
// the caller, which knows what the file is, words the error.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

class ReadableFile {
 public:
  virtual ~ReadableFile() = default;

  // Up to `size` bytes; `got` is 0 where no byte is left.
  [[nodiscard]] virtual int read(char* buffer, std::size_t size, std::size_t& got) = 0;
  // Up to `size` bytes from `offset`, leaving the position of read() alone.
  [[nodiscard]] virtual int read_at(char* buffer, std::size_t size, std::uint64_t offset,
                                    std::size_t& got) = 0;
  [[nodiscard]] virtual int status(struct stat& out) = 0;
  // The descriptor for calls this interface does not cover; -1 where there is none.
  virtual int native_handle() const { return -1; }
};

// Closed when it goes, without looking at the outcome: close() first to know it.
class WritableFile {
 public:
  virtual ~WritableFile() = default;

  // All of `bytes`, or an error.
  [[nodiscard]] virtual int write(const char* bytes, std::size_t size) = 0;
  // Asks for the range to go to disk without waiting; a hint only.
  virtual void start_writeback(std::uint64_t /*offset*/, std::uint64_t /*length*/) noexcept {}
  // Flushes the data to disk (fsync).
  [[nodiscard]] virtual int sync() = 0;
  [[nodiscard]] virtual int close() = 0;
  [[nodiscard]] virtual int set_owner(uid_t owner, gid_t group) = 0;
  [[nodiscard]] virtual int set_mode(mode_t mode) = 0;
  // Gives a file made by FileSystem::create_unnamed its name: EEXIST where
  // the name is taken, so that nothing there is ever replaced.
  [[nodiscard]] virtual int link_as(const std::filesystem::path& path) = 0;
  virtual int native_handle() const { return -1; }
};

// An exclusive lock, held until the object goes.
class HeldLock {
 public:
  virtual ~HeldLock() = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  [[nodiscard]] virtual int open_for_reading(const std::filesystem::path& path,
                                             std::unique_ptr<ReadableFile>& file) = 0;
  // Creates a file that is not there yet: any name there, a link too, is
  // EEXIST, so nothing is ever written through a link.
  [[nodiscard]] virtual int create_exclusive(const std::filesystem::path& path, mode_t mode,
                                             std::unique_ptr<WritableFile>& file) = 0;
  // Creates a file without a name in `folder` (O_TMPFILE), which vanishes
  // if the process dies before WritableFile::link_as names it.
  // EOPNOTSUPP (or EISDIR, EINVAL) where the file system cannot.
  [[nodiscard]] virtual int create_unnamed(const std::filesystem::path& folder, mode_t mode,
                                           std::unique_ptr<WritableFile>& file) = 0;
  // Opens for reading as open_for_reading does, but a symbolic link is ELOOP
  // rather than followed.
  [[nodiscard]] virtual int open_not_following(const std::filesystem::path& path,
                                               std::unique_ptr<ReadableFile>& file) = 0;
  // Copies up to `size` bytes from the reading position of `from` to the end
  // of `to` inside the kernel (copy_file_range, which shares the blocks
  // where the file system offers it); `copied` is 0 at the end of `from`.
  // EXDEV, ENOSYS, EOPNOTSUPP or EINVAL where no such copy can be made:
  // the caller then copies through its own buffer.
  [[nodiscard]] virtual int copy_range(ReadableFile& from, WritableFile& to, std::size_t size,
                                       std::size_t& copied) = 0;
  // Replaces `to` in one step; a link at `to` is replaced, not followed.
  [[nodiscard]] virtual int rename(const std::filesystem::path& from,
                                   const std::filesystem::path& to) = 0;
  [[nodiscard]] virtual int remove(const std::filesystem::path& path) = 0;
  // Flushes a folder's entries to disk, so that a rename in it survives a
  // power loss. EINVAL where the file system cannot flush folders.
  [[nodiscard]] virtual int sync_folder(const std::filesystem::path& folder) = 0;
  // stat(2) and lstat(2).
  [[nodiscard]] virtual int status(const std::filesystem::path& path, struct stat& out) = 0;
  [[nodiscard]] virtual int link_status(const std::filesystem::path& path, struct stat& out) = 0;
  // The names in a folder, "." and ".." left out.
  [[nodiscard]] virtual int list_folder(const std::filesystem::path& folder,
                                        std::vector<std::string>& names) = 0;
  // An exclusive lock on an existing file or folder without waiting for it:
  // EWOULDBLOCK while another holder has it.
  [[nodiscard]] virtual int try_lock(const std::filesystem::path& path,
                                     std::unique_ptr<HeldLock>& lock) = 0;
};

// The system calls.
FileSystem& system_files();

// The same operations with the failures thrown as FileIoError, worded with
// `what` ("parameter file") and the path.
std::unique_ptr<ReadableFile> open_for_reading(FileSystem& files, const std::filesystem::path& path,
                                               std::string_view what);
struct stat status_of(ReadableFile& file, const std::filesystem::path& path);

}  // namespace kelvane
