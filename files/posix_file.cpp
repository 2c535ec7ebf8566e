// The system calls beneath the file operations, and the FileSystem made of
// them.
#include "posix_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "file_errors.h"
#include "file_system.h"
#include "path_text.h"

namespace kelvane {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

int UniqueFd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void UniqueFd::reset() { close(); }

int UniqueFd::close() {
  if (fd_ < 0) return 0;
  // No retry on EINTR: on Linux the descriptor is gone either way.
  const int result = ::close(release());
  return result == 0 ? 0 : errno;
}

void throw_file_error(int code, const std::filesystem::path& path, std::string_view doing) {
  std::string message(doing);
  message += " " + path_text(path) + ": " + std::system_category().message(code);
  throw FileIoError(code, path, message);
}

int read_some(int fd, char* buffer, std::size_t size, std::size_t& got) {
  for (;;) {
    const ssize_t result = ::read(fd, buffer, size);
    if (result >= 0) {
      got = static_cast<std::size_t>(result);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int read_at(int fd, char* buffer, std::size_t size, std::uint64_t offset, std::size_t& got) {
  for (;;) {
    const ssize_t result = ::pread(fd, buffer, size, static_cast<off_t>(offset));
    if (result >= 0) {
      got = static_cast<std::size_t>(result);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int write_all(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(fd, bytes, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return 0;
}

namespace {

int result_of(int call_result) { return call_result == 0 ? 0 : errno; }

// The empty folder of a bare file name is the current one.
std::filesystem::path folder_name(const std::filesystem::path& folder) {
  return folder.empty() ? std::filesystem::path(".") : folder;
}

class SystemReadableFile : public ReadableFile {
 public:
  explicit SystemReadableFile(UniqueFd fd) : fd_(std::move(fd)) {}
  int read(char* buffer, std::size_t size, std::size_t& got) override {
    return read_some(fd_.get(), buffer, size, got);
  }
  int read_at(char* buffer, std::size_t size, std::uint64_t offset, std::size_t& got) override {
    return kelvane::read_at(fd_.get(), buffer, size, offset, got);
  }
  int status(struct stat& out) override { return result_of(::fstat(fd_.get(), &out)); }
  int native_handle() const override { return fd_.get(); }

 private:
  UniqueFd fd_;
};

class SystemWritableFile : public WritableFile {
 public:
  explicit SystemWritableFile(UniqueFd fd) : fd_(std::move(fd)) {}
  int write(const char* bytes, std::size_t size) override {
    return write_all(fd_.get(), bytes, size);
  }
  void start_writeback(std::uint64_t offset, std::uint64_t length) noexcept override {
#ifdef SYNC_FILE_RANGE_WRITE
    ::sync_file_range(fd_.get(), static_cast<off_t>(offset), static_cast<off_t>(length),
                      SYNC_FILE_RANGE_WRITE);
#else
    (void)offset, (void)length;
#endif
  }
  int sync() override { return result_of(::fsync(fd_.get())); }
  int close() override { return fd_.close(); }
  int set_owner(uid_t owner, gid_t group) override {
    return result_of(::fchown(fd_.get(), owner, group));
  }
  int set_mode(mode_t mode) override { return result_of(::fchmod(fd_.get(), mode)); }
  int link_as(const std::filesystem::path& path) override {
    // linkat with AT_EMPTY_PATH needs a privilege; the descriptor's entry in
    // /proc does not, and create_unnamed made sure that /proc is there.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
    return result_of(::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW));
  }
  int native_handle() const override { return fd_.get(); }

 private:
  UniqueFd fd_;
};

// flock(2) belongs to the open file, so closing the descriptor unlocks.
class SystemLock : public HeldLock {
 public:
  explicit SystemLock(UniqueFd fd) : fd_(std::move(fd)) {}

 private:
  UniqueFd fd_;
};

class SystemFiles : public FileSystem {
 public:
  int open_for_reading(const std::filesystem::path& path,
                       std::unique_ptr<ReadableFile>& file) override {
    // O_NONBLOCK: a FIFO must not hold the run until someone writes to it.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return errno;
    file = std::make_unique<SystemReadableFile>(std::move(fd));
    return 0;
  }
  int create_exclusive(const std::filesystem::path& path, mode_t mode,
                       std::unique_ptr<WritableFile>& file) override {
    UniqueFd fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (fd.get() < 0) return errno;
    file = std::make_unique<SystemWritableFile>(std::move(fd));
    return 0;
  }
  int create_unnamed(const std::filesystem::path& folder, mode_t mode,
                     std::unique_ptr<WritableFile>& file) override {
#ifdef O_TMPFILE
    // Without /proc the file could never be given its name.
    if (::access("/proc/self/fd", X_OK) != 0) return EOPNOTSUPP;
    UniqueFd fd(::open(folder_name(folder).c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, mode));
    if (fd.get() < 0) return errno;
    file = std::make_unique<SystemWritableFile>(std::move(fd));
    return 0;
#else
    (void)folder, (void)mode, (void)file;
    return EOPNOTSUPP;
#endif
  }
  int open_not_following(const std::filesystem::path& path,
                         std::unique_ptr<ReadableFile>& file) override {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (fd.get() < 0) return errno;
    file = std::make_unique<SystemReadableFile>(std::move(fd));
    return 0;
  }
  int copy_range(ReadableFile& from, WritableFile& to, std::size_t size,
                 std::size_t& copied) override {
    if (from.native_handle() < 0 || to.native_handle() < 0) return EINVAL;
    for (;;) {
      const ssize_t result =
          ::copy_file_range(from.native_handle(), nullptr, to.native_handle(), nullptr, size, 0);
      if (result >= 0) {
        copied = static_cast<std::size_t>(result);
        return 0;
      }
      if (errno != EINTR) return errno;
    }
  }
  int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return result_of(::rename(from.c_str(), to.c_str()));
  }
  int remove(const std::filesystem::path& path) override {
    return result_of(::unlink(path.c_str()));
  }
  int sync_folder(const std::filesystem::path& folder) override {
    UniqueFd fd(::open(folder_name(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return errno;
    return result_of(::fsync(fd.get()));
  }
  int status(const std::filesystem::path& path, struct stat& out) override {
    return result_of(::stat(path.c_str(), &out));
  }
  int link_status(const std::filesystem::path& path, struct stat& out) override {
    return result_of(::lstat(path.c_str(), &out));
  }
  int list_folder(const std::filesystem::path& folder, std::vector<std::string>& names) override {
    DIR* stream = ::opendir(folder_name(folder).c_str());
    if (!stream) return errno;
    errno = 0;
    while (const dirent* entry = ::readdir(stream)) {
      const std::string_view name(entry->d_name);
      if (name != "." && name != "..") names.emplace_back(name);
    }
    const int error = errno;
    ::closedir(stream);
    return error;
  }
  int try_lock(const std::filesystem::path& path, std::unique_ptr<HeldLock>& lock) override {
    UniqueFd fd(::open(folder_name(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) return errno;
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno != EINTR) return errno;
    }
    lock = std::make_unique<SystemLock>(std::move(fd));
    return 0;
  }
};

}  // namespace

FileSystem& system_files() {
  static SystemFiles files;
  return files;
}

}  // namespace kelvane
