// Writes text lines to a file, each followed by the line end it is set to,
// through one buffer.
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

enum class LineEnd {
  kLf,
  kCrLf,
};

// The bytes of a line end.
constexpr std::string_view line_end_bytes(LineEnd end) {
  return end == LineEnd::kLf ? std::string_view("\n") : std::string_view("\r\n");
}

class LineWriter : private BufferedFile<WritableFile> {
 public:
  using BufferedFile::kDefaultBufferSize;

  // `what` names the file in error messages ("temporary file").
  LineWriter(std::unique_ptr<WritableFile> file, std::filesystem::path path, std::string what,
             std::size_t buffer_size = kDefaultBufferSize)
      : BufferedFile(std::move(file), std::move(path), std::move(what), buffer_size) {}

  // CR LF, the text format's own, until set otherwise.
  LineEnd line_end() const { return line_end_; }
  void set_line_end(LineEnd end) { line_end_ = end; }

  // Bytes as they are: part of a line, or whole lines with their line ends.
  void write(std::string_view bytes);
  // Ends the current line.
  void end_line() { write(line_end_bytes(line_end_)); }
  void write_line(std::string_view bytes) {
    write(bytes);
    end_line();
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
  LineEnd line_end_ = LineEnd::kCrLf;
  std::size_t used_ = 0;
  std::uint64_t written_ = 0;
  std::uint64_t handed_to_disk_ = 0;
};

}  // namespace kelvane
