// The file is opened without blocking and checked by its descriptor, so a
// FIFO cannot hang the run and a file swapped in after a check is not read;
// the count of bytes read is checked too, since a file can grow while it is
// read.
#include "table_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "database_errors.h"
#include "database_path.h"

namespace kelvane {
namespace {

// 65536 bytes, the most that one call of on_piece receives.
constexpr std::size_t kPieceSize = 1 << 16;

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
  throw DatabaseError("cannot open database \"" + full_path(path) + "\": " + why);
}

// The last answer has no "it is" before it in the message; the constructor knows it by its first
// word, "not", so change both together.
std::string kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// The shift rounds down to whole MiB: a limit of 3670016 bytes (3.5 MiB) is shown as 3.
[[noreturn]] void too_large(const std::string& path, std::uint64_t most_bytes) {
  throw DatabaseError("database \"" + full_path(path) + "\" is larger than " + std::to_string(most_bytes >> 20) +
                      " MiB, the most a table may hold; split it into smaller tables");
}

// Takes its reason from errno, so call it straight after the call that failed.
[[noreturn]] void unreadable(const std::string& path) {
  throw DatabaseError("cannot read database \"" + full_path(path) + "\": " + std::strerror(errno));
}

}  // namespace

// When the constructor throws, the destructor does not run, so each refusal after a successful
// open closes the descriptor itself.
RegularFile::RegularFile(const std::string& path)
    : path_(path), fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) {
  if (fd_ < 0) refuse(path, std::strerror(errno));
  struct stat status {};
  if (::fstat(fd_, &status) != 0) {
    // Saved first, since close may change errno.
    const int error = errno;
    ::close(fd_);
    refuse(path, std::strerror(error));
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(fd_);
    const std::string kind = kind_of(status.st_mode);
    refuse(path, (kind.starts_with("not") ? kind : "it is " + kind) + "; a table must be a regular file");
  }
  size_ = static_cast<std::uint64_t>(status.st_size);
}

RegularFile::~RegularFile() { ::close(fd_); }

// The copy shares its file position with fd_: reading through one moves the other.
int RegularFile::duplicate() const {
  const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) unreadable(path_);
  return fd;
}

// pread leaves the file position alone, so read_pieces still begins at the first byte afterwards.
// A call may return less than asked for, hence the loop.
std::string RegularFile::read_start(std::size_t count) const {
  std::string bytes(count, '\0');
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = ::pread(fd_, bytes.data() + got, count - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) unreadable(path_);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

// Moves the file position, so a second call finds only what was added since. The view is valid
// only during the call of on_piece, as the buffer is used again.
void RegularFile::read_pieces(std::uint64_t most_bytes, const std::function<void(std::string_view)>& on_piece) const {
  std::vector<char> piece(kPieceSize);
  std::uint64_t total = 0;
  for (;;) {
    const ssize_t got = ::read(fd_, piece.data(), piece.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) unreadable(path_);
    if (got == 0) return;
    total += static_cast<std::uint64_t>(got);
    // Checked before the piece is handed on; earlier pieces have already gone out. Exactly
    // most_bytes is accepted.
    if (total > most_bytes) too_large(path_, most_bytes);
    on_piece(std::string_view(piece.data(), static_cast<std::size_t>(got)));
  }
}

void read_table_file(const std::string& path, std::uint64_t most_bytes,
                     const std::function<void(std::string_view)>& on_piece) {
  const RegularFile file(path);
  // Refuses a file already too large before on_piece sees a byte.
  if (file.size() > most_bytes) too_large(path, most_bytes);
  file.read_pieces(most_bytes, on_piece);
}

}  // namespace kelvane
