// POSIX file calls with their failures turned into FileIoError.
#include "posix_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include "file_errors.h"

namespace kelvane {

// Wraps the system's file calls in two styles of reporting failure. Opening, examining and setting
// owner or mode throw through throw_file_error, while renaming, reading, writing and closing
// return an errno for the caller to word. The quiet calls drop their outcome. Descriptors travel
// in UniqueFd, where -1 means none is owned, so a throw after a successful open still closes the
// file.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

// The caller must close the returned descriptor; the object is left empty and its destructor does
// nothing.
int UniqueFd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void UniqueFd::reset() { close(); }

// The descriptor is released before the system call, so even a failed close leaves the object
// empty, and calling this again returns 0.
int UniqueFd::close() {
  if (fd_ < 0) return 0;
  // No retry on EINTR: on Linux the descriptor is gone either way.
  const int result = ::close(release());
  return result == 0 ? 0 : errno;
}

void throw_file_error(int code, const std::filesystem::path& path, std::string_view doing) {
  std::string message(doing);
  message += " \"" + path.string() + "\": " + std::system_category().message(code);
  throw FileIoError(code, path, message);
}

UniqueFd open_for_reading(const std::filesystem::path& path, std::string_view what) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throw_file_error(errno, path, "cannot open " + std::string(what));
  // open(2) accepts a folder for reading; say so now rather than at the first read.
  if (S_ISDIR(status_of(fd.get(), path).st_mode))
    throw_file_error(EISDIR, path, "cannot open " + std::string(what));
  return fd;
}

// Asks about the open descriptor, not the name, so the answer stays about the same file if the
// name is replaced meanwhile; `path` serves only the message.
struct stat status_of(int fd, const std::filesystem::path& path) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) throw_file_error(errno, path, "cannot examine");
  return status;
}

UniqueFd create_for_writing(const std::filesystem::path& path, std::string_view what) {
  // Removing a leftover first, instead of truncating it, means a link or a
  // hard-linked file of that name is never written through.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT)
    throw_file_error(errno, path, "cannot create " + std::string(what));
  // O_EXCL makes the call fail with EEXIST if the name has come back since the unlink, rather than
  // open that file.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (fd.get() < 0) throw_file_error(errno, path, "cannot create " + std::string(what));
  return fd;
}

void copy_owner_and_mode(int fd, const struct stat& model, const std::filesystem::path& path,
                         std::string_view what) {
  // Owner first: fchown clears set-id bits, and only the rwx bits are copied.
  if (::fchown(fd, model.st_uid, model.st_gid) != 0 && errno != EPERM)
    throw_file_error(errno, path, "cannot set the owner of " + std::string(what));
  // The mask leaves out the set-id and sticky bits. Unlike fchmod, whose failures are all
  // reported, the fchown above is allowed to fail with EPERM.
  if (::fchmod(fd, model.st_mode & 0777) != 0)
    throw_file_error(errno, path, "cannot set the permissions of " + std::string(what));
}

int rename_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void remove_quietly(const std::filesystem::path& path) noexcept { ::unlink(path.c_str()); }

void sync_folder_quietly(const std::filesystem::path& folder) noexcept {
  // The parent of a bare file name is an empty path, which open would refuse; "." names the same
  // folder.
  const std::filesystem::path name = folder.empty() ? "." : folder;
  UniqueFd fd(::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

// Only a hint to begin early: it does not make the data durable, so a flush is still needed.
void start_writeback(int fd, std::uint64_t offset, std::uint64_t length) noexcept {
#ifdef SYNC_FILE_RANGE_WRITE
  ::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(length),
                    SYNC_FILE_RANGE_WRITE);
#else
  (void)fd, (void)offset, (void)length;
#endif
}

// One successful read, which may bring fewer bytes than asked for; `got` is 0 at the end of the
// file and is left untouched on failure.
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

// Goes on after a short write: if 6 of 10 bytes are taken, the next call offers the other 4. On
// failure some of the bytes may already be in the file.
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

}  // namespace kelvane
