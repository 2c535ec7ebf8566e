// The file is opened without blocking (the seam's open) and checked by its
// status once open, so a FIFO cannot hang the run and a file swapped in
// after a check is not read; the count of bytes read is checked too, since
// a file can grow while it is read.
#include "database_file.h"

#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "database_errors.h"
#include "database_path.h"

namespace kelvane {
namespace {

// Opens files through the FileSystem seam and reads them in pieces of at most 64 KiB. DatabaseFile
// checks the file in its constructor, and read_table_file puts a size check in front of its
// read_pieces. read_system_file does without DatabaseFile and answers a failure with nothing
// instead of an exception. The seam's calls return 0 or an error number for strerror, and a read
// that brings 0 bytes marks the end.
constexpr std::size_t kPieceSize = 1 << 16;

[[noreturn]] void refuse(FileSystem& files, const std::string& path, const std::string& why) {
  throw DatabaseError("cannot open database \"" + shown_path(files, path) + "\": " + why);
}

std::string kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// The shift gives whole MiB, rounded down: 268435456 bytes show as 256.
[[noreturn]] void too_large(FileSystem& files, const std::string& path, std::uint64_t most_bytes) {
  throw DatabaseError("database \"" + shown_path(files, path) + "\" is larger than " +
                      std::to_string(most_bytes >> 20) + " MiB, the most a table may hold; split it into smaller tables");
}

[[noreturn]] void unreadable(FileSystem& files, const std::string& path, int error) {
  throw DatabaseError("cannot read database \"" + shown_path(files, path) + "\": " + std::strerror(error));
}

}  // namespace

DatabaseFile::DatabaseFile(FileSystem& files, const std::string& path) : files_(files), path_(path) {
  if (const int error = files.open_for_reading(path, file_)) refuse(files, path, std::strerror(error));
  struct stat status {};
  if (const int error = file_->status(status)) refuse(files, path, std::strerror(error));
  if (!S_ISREG(status.st_mode)) {
    const std::string kind = kind_of(status.st_mode);
    // The fallback of kind_of already starts with "not", so it goes in without "it is".
    refuse(files, path, (kind.starts_with("not") ? kind : "it is " + kind) + "; a table must be a regular file");
  }
  size_ = static_cast<std::uint64_t>(status.st_size);
}

std::string DatabaseFile::read_start(std::size_t count) {
  std::string bytes(count, '\0');
  std::size_t got = 0;
  // One read may bring less than asked for, so the loop goes on until `count` bytes or the end;
  // the resize then cuts off the unused zero bytes.
  while (got < count) {
    std::size_t n = 0;
    if (const int error = file_->read_at(bytes.data() + got, count - got, got, n)) unreadable(files_, path_, error);
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  return bytes;
}

void DatabaseFile::read_pieces(std::uint64_t most_bytes, const std::function<void(std::string_view)>& on_piece) {
  std::vector<char> piece(kPieceSize);
  std::uint64_t total = 0;
  for (;;) {
    std::size_t got = 0;
    if (const int error = file_->read(piece.data(), piece.size(), got)) unreadable(files_, path_, error);
    if (got == 0) return;
    total += got;
    // Checked before the piece is handed on, so on_piece never gets bytes past the limit. It may
    // already have had earlier pieces when this throws.
    if (total > most_bytes) too_large(files_, path_, most_bytes);
    // The view points into a buffer that the next read overwrites; on_piece must copy what it
    // wants to keep.
    on_piece(std::string_view(piece.data(), got));
  }
}

void read_table_file(FileSystem& files, const std::string& path, std::uint64_t most_bytes,
                     const std::function<void(std::string_view)>& on_piece) {
  DatabaseFile file(files, path);
  // Refuses a file already too large before on_piece sees a byte; exactly `most_bytes` is still
  // accepted.
  if (file.size() > most_bytes) too_large(files, path, most_bytes);
  file.read_pieces(most_bytes, on_piece);
}

std::optional<std::string> read_system_file(FileSystem& files, const std::string& path, std::size_t most_bytes) {
  std::unique_ptr<ReadableFile> file;
  if (files.open_for_reading(path, file) != 0) return std::nullopt;
  std::string text;
  std::vector<char> piece(kPieceSize);
  while (text.size() < most_bytes) {
    std::size_t got = 0;
    // The smaller of the two sizes keeps the text within `most_bytes`; a longer file is cut there
    // without an error. A failed read drops what was read before it.
    if (file->read(piece.data(), std::min(piece.size(), most_bytes - text.size()), got) != 0) return std::nullopt;
    if (got == 0) break;
    text.append(piece.data(), got);
  }
  return text;
}

}  // namespace kelvane
