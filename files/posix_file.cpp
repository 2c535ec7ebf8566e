// The system calls beneath the file operations, and the FileSystem made of
// them: the only code of the tool that calls the system for a file.
#include "posix_file.h"

#include <acl/libacl.h>
#include <attr/error_context.h>
#include <attr/libattr.h>
#include <dirent.h>
#include <limits.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "file_errors.h"
#include "file_system.h"
#include "file_system_kind.h"
#include "path_text.h"

namespace kelvane {

// Puts Linux system calls behind the FileSystem interface in one common form: 0 for success or the
// errno of the failed call, with results handed out through reference parameters. system_files
// gives out the one SystemFiles; its open and create calls return file objects that own their
// descriptor through UniqueFd, and later reads, writes and copies go through that descriptor. The
// errno has to be picked up right after the call that set it, before other code can change it.
// throw_file_error is the exception to the common form and turns such a code into a FileIoError.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    // The old descriptor is closed before the new one is taken, and an error of that close is
    // dropped. Without the self check, moving an object onto itself would close the descriptor it
    // should keep.
    reset();
    fd_ = other.release();
  }
  return *this;
}

// Hands the descriptor to the caller, who must now close it; the -1 left behind makes a later
// close here do nothing.
int UniqueFd::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

// For callers with no use for the result; close is the one to call where a late write error must
// be noticed.
void UniqueFd::reset() { close(); }

// The descriptor is given up before the system call, so a second close returns 0 and can't hit a
// number that the system has since given to another file.
int UniqueFd::close() {
  if (fd_ < 0) return 0;
  // No retry on EINTR: on Linux the descriptor is gone either way.
  const int result = ::close(release());
  return result == 0 ? 0 : errno;
}

// Takes the error as an argument instead of reading errno, which building the message may change.
// With EPERM, "cannot set the owner of temporary file" and the path /home/u/a, the text is: cannot
// set the owner of temporary file "/home/u/a": Operation not permitted.
void throw_file_error(int code, const std::filesystem::path& path, std::string_view doing) {
  std::string message(doing);
  message += " " + path_text(path) + ": " + std::system_category().message(code);
  throw FileIoError(code, path, message);
}

// One successful read, which may bring fewer bytes than asked; for a nonzero size, `got` of 0
// means the end of the file. On an error `got` keeps its old value. Only a call interrupted by a
// signal is repeated.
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

// Like read_some, but at a given offset: pread leaves the descriptor's own position alone, so it
// can be mixed with sequential reads.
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

// Writes until nothing is left, since one write may take only a part: of 10 bytes with 4 taken,
// the next round starts at the fifth with 6 to go. After an error, some of the bytes may already
// be in the file, and the caller isn't told how many. A size of 0 makes no system call.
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

// The system call is made while the argument is evaluated, so errno is read directly after it. It
// suits calls that return 0 on success, not those that return a count or a descriptor.
int result_of(int call_result) { return call_result == 0 ? 0 : errno; }

// The empty folder of a bare file name is the current one.
std::filesystem::path folder_name(const std::filesystem::path& folder) {
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// Collects libattr's and libacl's error reports as one text, each with the
// system's words for the errno that caused it.
struct CollectedErrors : error_context {
  // The library gets a pointer to the base part and passes it back to `collect`, which can
  // therefore cast it to the whole object. No quoting functions are set.
  CollectedErrors() : error_context{&collect, nullptr, nullptr} {}

  static void collect(error_context* context, const char* format, ...) {
    // Saved first, because formatting and string growth below may change errno.
    const int cause = errno;
    // A longer report is cut to 1023 characters and still ends properly, as vsnprintf keeps room
    // for the closing zero.
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    auto& self = *static_cast<CollectedErrors*>(context);
    if (!self.text.empty()) self.text += "; ";
    self.text += text;
    if (cause != 0) self.text += std::string(": ") + std::strerror(cause);
    // The first nonzero cause stays. After reports with 0, EPERM and ENOSPC the code is EPERM,
    // while the text holds all three, parted by semicolons.
    self.first_cause = self.first_cause != 0 ? self.first_cause : cause;
  }

  // The errno of a failed library call: the first cause reported, else EIO.
  int failure(std::string& details) const {
    // Replaces what `details` held. EIO stands in when no report carried an errno, so a failed
    // call can't be returned as 0.
    details = text;
    return first_cause != 0 ? first_cause : EIO;
  }

  std::string text;
  int first_cause = 0;
};

// A text the C library allocated for the caller to free.
struct FreeText {
  void operator()(char* text) const { ::free(text); }
};
using MallocText = std::unique_ptr<char, FreeText>;

// A limit of pathconf(3): 0 where there is none.
int path_limit(const std::filesystem::path& folder, int name, std::size_t& out) {
  // pathconf returns -1 both for an error and for no limit, and leaves errno alone in the second
  // case. Cleared beforehand, errno tells them apart: -1 with errno 0 gives `out` 0, a limit of
  // 255 gives 255.
  errno = 0;
  const long limit = ::pathconf(folder_name(folder).c_str(), name);
  if (limit < 0 && errno != 0) return errno;
  out = limit > 0 ? static_cast<std::size_t>(limit) : 0;
  return 0;
}

// A file open for reading, sole owner of its descriptor. `read` moves the file position, `read_at`
// doesn't.
class SystemReadableFile : public ReadableFile {
 public:
  explicit SystemReadableFile(UniqueFd fd) : fd_(std::move(fd)) {}
  int read(char* buffer, std::size_t size, std::size_t& got) override {
    return read_some(fd_.get(), buffer, size, got);
  }
  int read_at(char* buffer, std::size_t size, std::uint64_t offset, std::size_t& got) override {
    // Qualified, since the member of the same name hides the free function here.
    return kelvane::read_at(fd_.get(), buffer, size, offset, got);
  }
  int status(struct stat& out) override { return result_of(::fstat(fd_.get(), &out)); }
  int native_handle() const override { return fd_.get(); }

 private:
  UniqueFd fd_;
};

// A file open for writing, sole owner of its descriptor. Owner, mode and times are set through the
// descriptor and not a path, so they reach this file even if its name is changed meanwhile, or if
// it has none yet.
class SystemWritableFile : public WritableFile {
 public:
  explicit SystemWritableFile(UniqueFd fd) : fd_(std::move(fd)) {}
  int write(const char* bytes, std::size_t size) override {
    return write_all(fd_.get(), bytes, size);
  }
  // Only a nudge to begin writing the range to disk: its result is ignored and nothing is
  // guaranteed to be stored, so `sync` is still needed. Where the system lacks the call it does
  // nothing.
  void start_writeback(std::uint64_t offset, std::uint64_t length) noexcept override {
#ifdef SYNC_FILE_RANGE_WRITE
    ::sync_file_range(fd_.get(), static_cast<off_t>(offset), static_cast<off_t>(length),
                      SYNC_FILE_RANGE_WRITE);
#else
    (void)offset, (void)length;
#endif
  }
  int sync() override { return result_of(::fsync(fd_.get())); }
  // Returns the error of the close, which on some file systems is where a failed write first
  // shows.
  int close() override { return fd_.close(); }
  // An id of -1 leaves that part unchanged; copy_owner_and_group uses this to set the group alone.
  int set_owner(uid_t owner, gid_t group) override {
    return result_of(::fchown(fd_.get(), owner, group));
  }
  int set_mode(mode_t mode) override { return result_of(::fchmod(fd_.get(), mode)); }
  int set_times(const struct timespec& accessed, const struct timespec& modified) override {
    const struct timespec times[2] = {accessed, modified};
    return result_of(::futimens(fd_.get(), times));
  }
  int link_as(const std::filesystem::path& path) override {
    // linkat with AT_EMPTY_PATH needs a privilege; the descriptor's entry in
    // /proc does not, and create_unnamed made sure that /proc is there.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
    // The entry in /proc is a symbolic link, so it must be followed to link the file behind it. An
    // existing `path` isn't replaced: the call fails with EEXIST.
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

// devtmpfs tells itself as tmpfs: it is known as the file system that
// holds the system's null device, whatever the folder is called.
bool on_the_null_devices_file_system(const std::filesystem::path& path) {
  // The device numbers are compared, so /dev on devtmpfs matches, while /dev/shm, a tmpfs mounted
  // on its own, doesn't. /dev/null must be a character device, or an ordinary file of that name
  // would make its file system pass for devtmpfs. If either can't be asked, the answer is no.
  struct stat status {}, null_device {};
  return ::stat(path.c_str(), &status) == 0 && ::stat("/dev/null", &null_device) == 0 &&
         S_ISCHR(null_device.st_mode) && status.st_dev == null_device.st_dev;
}

// Holds no state of its own; what lasts between calls is in the file and lock objects it hands
// out. Calls that take two open files need real descriptors and answer EINVAL for a negative
// handle.
class SystemFiles : public FileSystem {
 public:
  int open_for_reading(const std::filesystem::path& path,
                       std::unique_ptr<ReadableFile>& file) override {
    // O_NONBLOCK: a FIFO must not hold the run until someone writes to it;
    // O_NOCTTY: a terminal named by mistake must not become ours.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) return errno;
    file = std::make_unique<SystemReadableFile>(std::move(fd));
    return 0;
  }
  int create_exclusive(const std::filesystem::path& path, mode_t mode,
                       std::unique_ptr<WritableFile>& file) override {
    // O_EXCL makes an existing name fail with EEXIST, even if it's a link that leads nowhere, so
    // the file returned is new. The mode is reduced by the umask.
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
    // The file has no name until link_as gives it one; if it's closed before that, the system
    // discards it. A file system without support makes the open fail, and that errno is returned.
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
    // Only the last part of the path may not be a link (ELOOP); links in the folders above it are
    // still followed.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (fd.get() < 0) return errno;
    file = std::make_unique<SystemReadableFile>(std::move(fd));
    return 0;
  }
  int copy_range(ReadableFile& from, WritableFile& to, std::size_t size,
                 std::size_t& copied) override {
    if (from.native_handle() < 0 || to.native_handle() < 0) return EINVAL;
    for (;;) {
      // Null offsets make both files' own positions move on, so repeated calls continue where the
      // last one stopped. `copied` may be less than `size`, and 0 means the end of the source.
      const ssize_t result =
          ::copy_file_range(from.native_handle(), nullptr, to.native_handle(), nullptr, size, 0);
      if (result >= 0) {
        copied = static_cast<std::size_t>(result);
        return 0;
      }
      if (errno != EINTR) return errno;
    }
  }
  int clone(ReadableFile& from, WritableFile& to) override {
    if (from.native_handle() < 0 || to.native_handle() < 0) return EINVAL;
    // The ioctl is made on the target and takes the source as its argument. It shares the source's
    // data blocks instead of copying them, which both files' file system must support.
    return result_of(::ioctl(to.native_handle(), FICLONE, from.native_handle()));
  }
  int copy_attributes(ReadableFile& from, const std::filesystem::path& from_path, WritableFile& to,
                      const std::filesystem::path& to_path, std::string& details) override {
    if (from.native_handle() < 0 || to.native_handle() < 0) return EINVAL;
    // With no check function libattr skips the ACLs (copy_permissions' part)
    // and what /etc/xattr.conf says only the kernel may write.
    CollectedErrors errors;
    if (::attr_copy_fd(from_path.c_str(), from.native_handle(), to_path.c_str(), to.native_handle(),
                       nullptr, &errors) == 0)
      return 0;
    return errors.failure(details);
  }
  int copy_permissions(ReadableFile& from, const std::filesystem::path& from_path, WritableFile& to,
                       const std::filesystem::path& to_path, std::string& details) override {
    if (from.native_handle() < 0 || to.native_handle() < 0) return EINVAL;
    // Libacl copies the ACLs, or the mode bits where there are none. As in copy_attributes, the
    // reports come back in `details`, which is left alone on success.
    CollectedErrors errors;
    if (::perm_copy_fd(from_path.c_str(), from.native_handle(), to_path.c_str(), to.native_handle(),
                       &errors) == 0)
      return 0;
    return errors.failure(details);
  }
  int rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    // An existing target is replaced in one step, so others see either the old file or the new one
    // under that name.
    return result_of(::rename(from.c_str(), to.c_str()));
  }
  int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) override {
    // The kernel checks and renames in one step, which a status call followed by rename couldn't.
    // An existing target gives EEXIST; a file system without this flag gives EINVAL.
    return result_of(::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE));
  }
  int remove(const std::filesystem::path& path) override {
    // Takes away a link itself, not its target. Folders are refused; remove_folder is for those,
    // and only when empty.
    return result_of(::unlink(path.c_str()));
  }
  int make_folder(const std::filesystem::path& folder, mode_t mode) override {
    return result_of(::mkdir(folder.c_str(), mode));
  }
  int remove_folder(const std::filesystem::path& folder) override {
    return result_of(::rmdir(folder.c_str()));
  }
  int hard_link(const std::filesystem::path& from, const std::filesystem::path& to) override {
    // Without AT_SYMLINK_FOLLOW: a link at `from` is given the name, not its target.
    return result_of(::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0));
  }
  int sync_data(ReadableFile& file) override {
    if (file.native_handle() < 0) return EINVAL;
    return result_of(::fdatasync(file.native_handle()));
  }
  int make_link(const std::filesystem::path& target, const std::filesystem::path& link) override {
    // The target is stored as text and need not exist. A relative one is read from the link's
    // folder, not from the current one.
    return result_of(::symlink(target.c_str(), link.c_str()));
  }
  int set_mode(const std::filesystem::path& path, mode_t mode) override {
    // Links are followed, and the umask doesn't apply here, unlike in the calls that create.
    return result_of(::chmod(path.c_str(), mode));
  }
  int sync_folder(const std::filesystem::path& folder) override {
    UniqueFd fd(::open(folder_name(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return errno;
    // Syncing a file doesn't make sure that its entry in the folder is on disk; syncing the folder
    // after a rename or a link does.
    return result_of(::fsync(fd.get()));
  }
  int status(const std::filesystem::path& path, struct stat& out) override {
    return result_of(::stat(path.c_str(), &out));
  }
  int link_status(const std::filesystem::path& path, struct stat& out) override {
    return result_of(::lstat(path.c_str(), &out));
  }
  int attribute_flags(const std::filesystem::path& path, unsigned& flags) override {
    flags = 0;
    // Where the file system tells both marks with the file's status, one
    // call does what an open, an ioctl and a close do (a run asks it of
    // every file).
    struct statx status {};
    constexpr std::uint64_t kMarks = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
    if (::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_TYPE, &status) != 0) return errno;
    // The mask says which marks the file system reports at all. Both must be in it: with only one,
    // a zero for the other would mean "unknown", not "unset", so the ioctl is asked instead.
    if ((status.stx_attributes_mask & kMarks) == kMarks) {
      if (status.stx_attributes & STATX_ATTR_IMMUTABLE) flags |= FS_IMMUTABLE_FL;
      if (status.stx_attributes & STATX_ATTR_APPEND) flags |= FS_APPEND_FL;
      return 0;
    }
    // O_NONBLOCK: a FIFO's open must not wait for a writer.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) return errno;
    int value = 0;
    if (::ioctl(fd.get(), FS_IOC_GETFLAGS, &value) != 0) return errno;
    // This way brings all the flags the file system has, the short way above only the two marks,
    // so callers can count on just those two.
    flags = static_cast<unsigned>(value);
    return 0;
  }
  int access(const std::filesystem::path& path, int rights) override {
    // AT_EACCESS asks for the effective user and group, the ones an open is judged by; plain
    // access(2) would take the real ones.
    return result_of(::faccessat(AT_FDCWD, path.c_str(), rights, AT_EACCESS));
  }
  int kernel_file_system(const std::filesystem::path& path, std::optional<std::string_view>& name) override {
    name.reset();
    struct statfs system {};
    if (::statfs(path.c_str(), &system) != 0) return errno;
    name = kernel_file_system_name(static_cast<long>(system.f_type));
    // The two extra stat calls are made only for a tmpfs. A tmpfs apart from the null device's
    // leaves `name` empty and returns 0, which means an ordinary file system.
    if (!name && system.f_type == TMPFS_MAGIC && on_the_null_devices_file_system(path)) name = "devtmpfs";
    return 0;
  }
  int name_limits(const std::filesystem::path& folder, NameLimits& out) override {
    // The name limit is already in `out` if the second question fails.
    if (const int error = path_limit(folder, _PC_NAME_MAX, out.name)) return error;
    return path_limit(folder, _PC_PATH_MAX, out.path);
  }
  int resolve(const std::filesystem::path& path, std::filesystem::path& out) override {
    // realpath resolves links and dots and needs every part of the path to exist. Given a null
    // buffer it allocates the result, which MallocText frees on each way out.
    const MallocText resolved(::realpath(path.c_str(), nullptr));
    if (!resolved) return errno;
    out = resolved.get();
    return 0;
  }
  int read_link(const std::filesystem::path& path, std::filesystem::path& out) override {
    std::vector<char> target(PATH_MAX);
    const ssize_t size = ::readlink(path.c_str(), target.data(), target.size());
    if (size < 0) return errno;
    // readlink cuts a long target silently and adds no closing zero. A full buffer may thus be a
    // cut one and counts as too long: with PATH_MAX 4096, a target of 4095 bytes is accepted and
    // 4096 isn't.
    if (static_cast<std::size_t>(size) == target.size()) return ENAMETOOLONG;
    out = std::string(target.data(), static_cast<std::size_t>(size));
    return 0;
  }
  int current_folder(std::filesystem::path& out) override {
    const MallocText folder(::getcwd(nullptr, 0));
    if (!folder) return errno;
    out = folder.get();
    return 0;
  }
  int change_folder(const std::filesystem::path& folder) override {
    // Changes the folder of the whole process: relative paths in every thread are read from the
    // new one afterwards.
    return result_of(::chdir(folder.c_str()));
  }
  int list_folder(const std::filesystem::path& folder, std::vector<std::string>& names) override {
    DIR* stream = ::opendir(folder_name(folder).c_str());
    if (!stream) return errno;
    // readdir returns null both at the end and on an error; only errno tells which, so it starts
    // at 0 and is read before closedir can change it. Names are added to what `names` already
    // holds, in no set order, and those read before an error stay.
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
    // LOCK_NB returns at once with EWOULDBLOCK if another open of the same file holds the lock,
    // even one in this process. On any failure `lock` isn't touched.
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno != EINTR) return errno;
    }
    lock = std::make_unique<SystemLock>(std::move(fd));
    return 0;
  }
};

}  // namespace

// Made at the first call, which the language keeps to one thread at a time, and shared by all
// callers until the program ends; they must not delete it.
FileSystem& system_files() {
  static SystemFiles files;
  return files;
}

}  // namespace kelvane
