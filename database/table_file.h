// Opening a database or table file safely: only a regular file is read,
// never a FIFO or a device, and a table file never past what a table may
// hold in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kelvane {

// A regular file open for reading. The checks are made on the descriptor,
// so a file swapped in after them is not the one read.
class RegularFile {
 public:
  // Throws DatabaseError naming the file when it cannot be opened or is not
  // a regular file (a link to one is followed).
  explicit RegularFile(const std::string& path);
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  std::uint64_t size() const { return size_; }
  // A second descriptor of the same open file, for a library that takes
  // one over (and closes it).
  int duplicate() const;
  // Up to `count` bytes from the start: fewer where the file is shorter.
  std::string read_start(std::size_t count) const;
  // The bytes from the current position to the end, in pieces, never more
  // than `most_bytes` in all (a file can grow while it is read).
  void read_pieces(std::uint64_t most_bytes, const std::function<void(std::string_view)>& on_piece) const;

 private:
  std::string path_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// Hands the file's bytes to `on_piece` in order. Throws DatabaseError naming
// the file when it cannot be opened, is not a regular file, or is larger
// than `most_bytes`.
void read_table_file(const std::string& path, std::uint64_t most_bytes,
                     const std::function<void(std::string_view)>& on_piece);

}  // namespace kelvane
