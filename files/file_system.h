// Every file operation of the tool behind one interface: the system calls
// by default, a fake that injects faults and power losses in tests, so that
// the crash walk reaches the checks before changing and the run folders as
// it reaches the rewrite. Operations return 0 or an errno, so that the
// caller, which knows what the file is, words the error.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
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
  // Sets the times of last access and of last change of the content.
  [[nodiscard]] virtual int set_times(const struct timespec& accessed,
                                      const struct timespec& modified) = 0;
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

// The longest name of one entry and the longest path that a file system
// takes, in bytes (pathconf(3)); 0 where it sets no limit.
struct NameLimits {
  std::size_t name = 0;
  std::size_t path = 0;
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
  // Makes the empty `to` share the blocks of the whole of `from` (a reflink);
  // EOPNOTSUPP, EXDEV, EINVAL or ENOTTY where the file systems cannot.
  [[nodiscard]] virtual int clone(ReadableFile& from, WritableFile& to) = 0;
  // Gives `to` the extended attributes of `from` that a user may set (not
  // the ACLs, nor what only the kernel writes); on failure `details` holds
  // what was refused, in the system's words.
  [[nodiscard]] virtual int copy_attributes(ReadableFile& from, const std::filesystem::path& from_path,
                                            WritableFile& to, const std::filesystem::path& to_path,
                                            std::string& details) = 0;
  // Gives `to` the ACL of `from`, or its permission bits where it has none.
  [[nodiscard]] virtual int copy_permissions(ReadableFile& from, const std::filesystem::path& from_path,
                                             WritableFile& to, const std::filesystem::path& to_path,
                                             std::string& details) = 0;
  // Replaces `to` in one step; a link at `to` is replaced, not followed.
  [[nodiscard]] virtual int rename(const std::filesystem::path& from,
                                   const std::filesystem::path& to) = 0;
  // Renames only where nothing has the name `to`: EEXIST otherwise.
  [[nodiscard]] virtual int rename_no_replace(const std::filesystem::path& from,
                                              const std::filesystem::path& to) = 0;
  [[nodiscard]] virtual int remove(const std::filesystem::path& path) = 0;
  [[nodiscard]] virtual int make_folder(const std::filesystem::path& folder, mode_t mode) = 0;
  // Removes an empty folder.
  [[nodiscard]] virtual int remove_folder(const std::filesystem::path& folder) = 0;
  // Gives the file `from` names (a link there not followed) the second name
  // `to` (link(2)): EEXIST where `to` is taken; EPERM, EXDEV, EOPNOTSUPP or
  // EMLINK where the file system cannot.
  [[nodiscard]] virtual int hard_link(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // Flushes the data of a file open for reading (fdatasync): cheap where it
  // is on disk already.
  [[nodiscard]] virtual int sync_data(ReadableFile& file) = 0;
  // Makes `link` a symbolic link holding `target`.
  [[nodiscard]] virtual int make_link(const std::filesystem::path& target,
                                      const std::filesystem::path& link) = 0;
  // chmod(2): the permission bits of the file or folder a path leads to.
  [[nodiscard]] virtual int set_mode(const std::filesystem::path& path, mode_t mode) = 0;
  // Flushes a folder's entries to disk, so that a rename in it survives a
  // power loss. EINVAL where the file system cannot flush folders.
  [[nodiscard]] virtual int sync_folder(const std::filesystem::path& folder) = 0;
  // stat(2) and lstat(2).
  [[nodiscard]] virtual int status(const std::filesystem::path& path, struct stat& out) = 0;
  [[nodiscard]] virtual int link_status(const std::filesystem::path& path, struct stat& out) = 0;
  // access(2) for the running user's effective ids: 0 where every right of
  // `rights` (R_OK, W_OK, X_OK) is given, else the errno (EACCES, EROFS...).
  [[nodiscard]] virtual int access(const std::filesystem::path& path, int rights) = 0;
  // The limits of names in `folder`.
  [[nodiscard]] virtual int name_limits(const std::filesystem::path& folder, NameLimits& out) = 0;
  // The path with every link followed, absolute and without "." or ".."
  // (realpath(3)); the path must lead somewhere.
  [[nodiscard]] virtual int resolve(const std::filesystem::path& path, std::filesystem::path& out) = 0;
  // readlink(2): what the link `path` holds, as written; EINVAL where the
  // path is no link.
  [[nodiscard]] virtual int read_link(const std::filesystem::path& path, std::filesystem::path& out) = 0;
  // The folder that relative paths start from, and changing it.
  [[nodiscard]] virtual int current_folder(std::filesystem::path& out) = 0;
  [[nodiscard]] virtual int change_folder(const std::filesystem::path& folder) = 0;
  // The inode flags of a file (FS_IOC_GETFLAGS: immutable, append-only; of
  // the others, only where the file system tells these two no other way);
  // ENOTTY where the file system keeps none.
  [[nodiscard]] virtual int attribute_flags(const std::filesystem::path& /*path*/, unsigned& flags) {
    flags = 0;
    return ENOTTY;
  }
  // The kernel's file system (proc, sysfs, devtmpfs...) that `path` lives
  // on, links followed, as kernel_file_system_name names it; nothing in
  // `name` for a file system of ordinary files. ENOENT and the like where
  // `path` cannot be asked (a file still to be made).
  [[nodiscard]] virtual int kernel_file_system(const std::filesystem::path& path,
                                               std::optional<std::string_view>& name) = 0;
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
// The same, giving the open file's status as well (it is asked anyway).
std::unique_ptr<ReadableFile> open_for_reading(FileSystem& files, const std::filesystem::path& path,
                                               std::string_view what, struct stat& status);
struct stat status_of(ReadableFile& file, const std::filesystem::path& path);

// `path` taken from the current folder where it is relative, without "."
// or ".." (links are not followed); nothing where the current folder is
// unknown.
std::optional<std::filesystem::path> full_path(FileSystem& files, const std::filesystem::path& path);

}  // namespace kelvane
