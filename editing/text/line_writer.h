// Writes text lines to a file through one buffer, each followed by the line
// end it had in the file it was read from, or by CR LF where every line is to
// end so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "buffered_file.h"
#include "file_system.h"

namespace kelvane {

// How a line ends in a file.
enum class LineEnd {
  kNone,  // the file's last line, without a line end
  kLf,
  kCrLf,
  kCr,    // in a file without any LF
};

// The bytes of a line end.
constexpr std::string_view line_end_bytes(LineEnd end) {
  switch (end) {
    case LineEnd::kNone: return "";
    case LineEnd::kLf: return "\n";
    case LineEnd::kCrLf: return "\r\n";
    case LineEnd::kCr: return "\r";
  }
  return "";
}

class LineWriter : private BufferedFile<WritableFile> {
 public:
  using BufferedFile::kDefaultBufferSize;

  // `what` names the file in error messages ("temporary file").
  LineWriter(std::unique_ptr<WritableFile> file, std::filesystem::path path, std::string what,
             std::size_t buffer_size = kDefaultBufferSize)
      : BufferedFile(std::move(file), std::move(path), std::move(what), buffer_size) {}

  // Whether every line ends in CR LF, the last one included, however it
  // ended where it was read (--crlf); each keeps its own line end otherwise.
  bool writes_crlf() const { return crlf_; }
  void set_writes_crlf(bool crlf) { crlf_ = crlf; }

  // Bytes as they are: part of a line, or whole lines with their line ends.
  void write(std::string_view bytes);
  // Ends the current line, which ended as `as_read` where it was read.
  void end_line(LineEnd as_read) { write(crlf_ ? line_end_bytes(LineEnd::kCrLf) : line_end_bytes(as_read)); }
  void write_line(std::string_view bytes, LineEnd as_read) {
    write(bytes);
    end_line(as_read);
  }
  // Writes what is buffered, flushes the file to disk and closes it; until
  // this returns, the file may be incomplete.
  void commit();
  // Writes what is buffered and hands the file back, for a durable replace
  // to flush and put in place.
  std::unique_ptr<WritableFile> finish();

 private:
  static constexpr std::uint64_t kWritebackStep = std::uint64_t{8} << 20;

  void flush();
  void put(std::string_view bytes);
  bool crlf_ = false;
  std::size_t used_ = 0;
  std::uint64_t written_ = 0;
  std::uint64_t handed_to_disk_ = 0;
};

}  // namespace kelvane
