// Reads a parameter file as text lines that keep every byte: an LF ends a
// line (with the CR just before it, as CR LF), a file without any LF has its
// lines ended by CR alone, and every other byte (a CR elsewhere, a Ctrl+Z, a
// NUL) belongs to its line. The last line may have no line end at all. Lines
// are bytes: the code page maps each byte to one character and back, so only
// a line that changes needs decoding, and lines can be copied to a
// LineWriter without being held in memory.
#pragma once

#include <algorithm>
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

  // `what` names the file in error messages ("parameter file"). The buffer
  // holds two bytes at least, so that a CR LF can always be seen whole.
  LineReader(std::unique_ptr<ReadableFile> file, std::filesystem::path path, std::string what,
             std::size_t buffer_size = kDefaultBufferSize)
      : BufferedFile(std::move(file), std::move(path), std::move(what),
                     std::max<std::size_t>(buffer_size, 2)) {}

  // The file's name, as given.
  const std::filesystem::path& path() const { return path_; }
  // The open file's status; FileIoError where it cannot be had.
  struct stat status() { return status_of(*file_, path_); }

  // Hands the file's bytes, from its start, to `take` in chunks until it
  // returns false or the file ends, without moving the read position: one
  // more read of the file, but for what the buffer already holds.
  void scan_file(const std::function<bool(std::string_view)>& take);

  // True when no byte is left.
  bool at_end() { return !fill(); }
  // Where in the file the next byte to read lies.
  std::uint64_t offset() const { return buffer_offset_ + pos_; }
  // Copies the file's bytes from offset() up to `to`, the start of a line,
  // to `out` as they are, without looking for their line ends, and reads on
  // from there. False where the file ends before `to` or `to` lies behind.
  bool copy_bytes_to(std::uint64_t to, LineWriter& out);

  // The next line, without its line end; empty where no byte is left.
  std::string read_line();
  // Reads the current line in pieces, so that a line of any length can be
  // looked at without holding it: true with the next bytes of the line (never
  // its line end) in `piece`, valid until the next call on this reader; false
  // when the line has ended, its line end consumed (see line_end()). Where no
  // byte is left the line is empty, as for read_line.
  bool read_line_piece(std::string_view& piece);
  // How the line read last ended in the file; kNone for a last line without
  // a line end, and where no byte was left.
  LineEnd line_end() const { return line_end_; }

  // Copies `count` lines to `out`, each with its line end as `out` writes it
  // (the file's own, or CR LF for every line). Stops early where no byte is
  // left, since every further line would be empty; returns the number of
  // lines copied.
  std::int64_t copy_lines(std::int64_t count, LineWriter& out);
  // Copies every line that is left.
  void copy_rest(LineWriter& out) { copy_lines(INT64_MAX, out); }
  // Passes over `count` lines as copy_lines would copy them; returns the
  // number of lines passed.
  std::int64_t skip_lines(std::int64_t count);

  // Whether a CR alone ends a line: the file holds no LF. Reads ahead up to
  // the first LF where none has been read yet.
  bool cr_ends_lines();
  // Whether ending every line in CR LF (--crlf) changes the file: a line
  // ends in LF or CR alone, or the last one has no line end. Reads the whole
  // file once more, without moving the read position.
  bool crlf_changes_line_ends();

 private:
  // Makes the next byte available; false when no byte is left.
  bool fill();
  // The position of the first line end from `from` on (its CR for a CR LF),
  // or end_.
  std::size_t find_line_end(std::size_t from);
  // Consumes the line end at pos_ and notes which it is.
  LineEnd take_line_end();
  // In a file with LF, where only an LF ends a line: moves past up to
  // `count` LFs of the buffer, counting them off `count`, and notes the last
  // one's line end; true where bytes after the last of them were passed
  // (a line begun).
  bool pass_lfs(std::int64_t& count);
  // One step of copy_lines or skip_lines over the buffer: lines passed are
  // counted off `count`; `line_open` says whether a line is begun.
  void pass_lines(std::int64_t& count, bool& line_open, bool fast);
  bool file_has_lf();
  // Copies `size` bytes from the file's reading position to `out` through
  // the buffer, which is then empty; false where the file ends first.
  bool copy_through_buffer(std::uint64_t size, LineWriter& out);
  // Hands the file's bytes from `offset` on to `take` in chunks, until it
  // returns false or the file ends, without moving the read position.
  void read_ahead(std::uint64_t offset, const std::function<bool(std::string_view)>& take);

  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::uint64_t buffer_offset_ = 0;  // where in the file the buffer's bytes start
  bool drained_ = false;
  // The buffer's last byte read was a CR, held back for the next fill: what
  // follows it decides whether it ends a line.
  bool held_cr_ = false;
  bool seen_lf_ = false;
  std::optional<bool> cr_ends_lines_;
  LineEnd line_end_ = LineEnd::kNone;
};

}  // namespace kelvane
