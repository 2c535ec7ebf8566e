// The lines of a model's output file, walked once from its start: the lines
// no observation names are skipped in bulk without being held, and a line
// that one names is handed over whole. Lines end as everywhere in the tool:
// an LF ends a line (with the CR just before it), and a file without any LF
// has its lines ended by CR alone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "file_system.h"

namespace kelvane {

class OutputLines {
 public:
  // `path` names the file in messages.
  OutputLines(std::unique_ptr<ReadableFile> file, std::filesystem::path path);

  // Skips up to `count` lines; returns how many there were (fewer only at
  // the file's end). Throws FileIoError when a read fails.
  std::int64_t skip(std::int64_t count);

  // The next line without its line end; nothing where no byte is left.
  std::optional<std::string> next_line();

 private:
  // Makes the next bytes available; false when no byte is left.
  bool fill();
  char line_end_byte();

  std::unique_ptr<ReadableFile> file_;
  std::filesystem::path path_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::optional<char> end_byte_;  // LF, or CR in a file without any LF
  bool in_line_ = false;          // bytes of the current line were skipped, its end not yet
};

}  // namespace kelvane
