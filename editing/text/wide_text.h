// Text in UTF-16 or UTF-32, which the line rules cannot read: every
// character is two or four bytes, an LF among them a byte of a character
// rather than a line end. PowerShell's ">" writes such files, so they are
// told from their first bytes and refused, saying how to convert them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "errors.h"
#include "line_reader.h"

namespace kelvane {

// The bytes looked at: enough to see the pattern of NUL bytes that ASCII
// characters leave in UTF-16 and UTF-32.
inline constexpr std::size_t kWideTextSample = 4096;

struct WideText {
  std::string name;  // "UTF-16LE", "UTF-32BE", as iconv names it
  bool byte_order_mark = false;
};

// What the first bytes of a file show: a byte-order mark of UTF-16 or UTF-32,
// or, without one, the NUL bytes that every ASCII character of such text
// brings; nothing for a file of single bytes or UTF-8.
std::optional<WideText> wide_text_of(std::string_view first_bytes);

// A parameter file in UTF-16 or UTF-32.
class WideTextError : public FileError {
 public:
  WideTextError(const std::filesystem::path& path, const WideText& text);

  // Worded to follow the file's name: "is UTF-16LE text (...)".
  const std::string& problem() const { return problem_; }

 private:
  std::string problem_;
};

// Throws WideTextError when the file that `in` reads is UTF-16 or UTF-32.
// Reads its first bytes once more, without moving `in`.
void refuse_wide_text(LineReader& in);

}  // namespace kelvane
