// Opening a database or table file through the file seam (files/): only a
// regular file is read, never a FIFO or a device, and a table file never
// past what a table may hold in memory. Failures are DatabaseErrors naming
// the file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "file_system.h"

namespace kelvane {

// A regular file open for reading. The checks are made on the open file, so
// a file swapped in after them is not the one read.
class DatabaseFile {
 public:
  // Throws DatabaseError naming the file when it cannot be opened or is not
  // a regular file (a link to one is followed).
  DatabaseFile(FileSystem& files, const std::string& path);

  std::uint64_t size() const { return size_; }
  // Up to `count` bytes from the start: fewer where the file is shorter.
  std::string read_start(std::size_t count);
  // The bytes from the current position to the end, in pieces, never more
  // than `most_bytes` in all (a file can grow while it is read).
  void read_pieces(std::uint64_t most_bytes, const std::function<void(std::string_view)>& on_piece);

 private:
  FileSystem& files_;
  std::string path_;
  std::unique_ptr<ReadableFile> file_;
  std::uint64_t size_ = 0;
};

// Hands the file's bytes to `on_piece` in order. Throws DatabaseError naming
// the file when it cannot be opened, is not a regular file, or is larger
// than `most_bytes`.
void read_table_file(FileSystem& files, const std::string& path, std::uint64_t most_bytes,
                     const std::function<void(std::string_view)>& on_piece);

// The whole of a small file the system keeps (/proc/locks), at most
// `most_bytes` of it; nothing where it cannot be read. Such files show a
// size of 0, so they are read to their end.
std::optional<std::string> read_system_file(FileSystem& files, const std::string& path, std::size_t most_bytes);

}  // namespace kelvane
