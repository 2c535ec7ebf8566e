// Reads a parameter file as text lines: LF or Ctrl+Z ends a line and is
// consumed with it, every CR is dropped, and where no byte is left every read
// gives an empty line. Lines are bytes: the code page maps each byte to one
// character and back, so only a line that changes needs decoding, and lines
// can be copied to a LineWriter without being held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "buffered_file.h"
#include "file_system.h"
#include "line_writer.h"

namespace kelvane {

class LineReader : private BufferedFile<ReadableFile> {
 public:
  using BufferedFile::kDefaultBufferSize;

  // `what` names the file in error messages ("parameter file").
  LineReader(std::unique_ptr<ReadableFile> file, std::filesystem::path path, std::string what,
             std::size_t buffer_size = kDefaultBufferSize)
      : BufferedFile(std::move(file), std::move(path), std::move(what), buffer_size) {}

  // The line end of the file's first line break: CR LF where its first LF
  // comes just after a CR, LF where that LF stands alone or the file has
  // none. Does not move the read position, and reads past the buffer only
  // where the first LF lies beyond it.
  LineEnd first_line_break();
  // Hands the file's bytes, from its start, to `take` in chunks until it
  // returns false or the file ends, without moving the read position: one
  // more read of the file.
  void scan_file(const std::function<bool(std::string_view)>& take) { read_ahead(0, take); }

  // The end-of-file test: true when no byte is left or the next is a Ctrl+Z.
  bool eof();
  // True when no byte is left.
  bool at_end() { return !fill(); }

  std::string read_line();
  // Reads the current line in pieces, so that a line of any length can be
  // looked at without holding it: true with the next bytes of the line (never
  // a CR) in `piece`, valid until the next call on this reader; false when
  // the line has ended, its LF or Ctrl+Z consumed. Where no byte is left the
  // line is empty, as for read_line.
  bool read_line_piece(std::string_view& piece);
  // Copies `count` lines to `out` as read_line and LineWriter::write_line
  // would, each ended as `out` ends lines. Stops early where no byte is
  // left, since every further line would be empty; returns the number of
  // lines copied.
  std::int64_t copy_lines(std::int64_t count, LineWriter& out);
  // Copies lines to `out` while eof() is false.
  void copy_rest(LineWriter& out);

 private:
  // Makes the next byte available; false when no byte is left.
  bool fill();
  // The position of the first CR, LF or Ctrl+Z from `from` on, or end_.
  std::size_t find_line_byte(std::size_t from) const;
  std::int64_t copy(std::int64_t limit, bool stop_at_ctrl_z, LineWriter& out);
  LineEnd find_first_line_break();
  // Hands the file's bytes from `offset` on to `take` in chunks, until it
  // returns false or the file ends, without moving the read position.
  void read_ahead(std::uint64_t offset, const std::function<bool(std::string_view)>& take);

  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::uint64_t buffer_offset_ = 0;  // where in the file the buffer's bytes start
  bool drained_ = false;
  std::optional<LineEnd> first_line_break_;
};

}  // namespace kelvane
