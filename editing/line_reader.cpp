// Line input by the parameter-file text rules, scanning a buffer for the
// three bytes that matter (CR, LF, Ctrl+Z) and passing everything else on in
// runs.
#include "line_reader.h"

#include <cstring>
#include <string_view>
#include <utility>

namespace kelvane {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kCtrlZ = '\x1A';

// The first CR, LF or Ctrl+Z in [begin, end), or end.
const char* find_line_byte(const char* begin, const char* end) {
  for (const char* p = begin; p != end; ++p) {
    if (*p == kCr || *p == kLf || *p == kCtrlZ) return p;
  }
  return end;
}

}  // namespace

LineReader::LineReader(UniqueFd fd, std::filesystem::path path, std::string what,
                       std::size_t buffer_size)
    : fd_(std::move(fd)),
      path_(std::move(path)),
      what_(std::move(what)),
      buffer_(new char[buffer_size]),
      capacity_(buffer_size) {}

bool LineReader::fill() {
  if (pos_ < end_) return true;
  if (drained_) return false;
  std::size_t got = 0;
  if (const int error = read_some(fd_.get(), buffer_.get(), capacity_, got))
    throw_file_error(error, path_, "cannot read " + what_);
  pos_ = 0;
  end_ = got;
  drained_ = got == 0;
  return got > 0;
}

bool LineReader::eof() { return !fill() || buffer_[pos_] == kCtrlZ; }

// Hands the line's bytes to `take` in runs, leaving out CRs, and consumes the
// LF or Ctrl+Z that ends the line.
template <typename Take>
void LineReader::scan_line(Take take) {
  while (fill()) {
    const char* run = buffer_.get() + pos_;
    const char* stop = find_line_byte(run, buffer_.get() + end_);
    take(std::string_view(run, static_cast<std::size_t>(stop - run)));
    pos_ += static_cast<std::size_t>(stop - run);
    if (pos_ == end_) continue;
    if (buffer_[pos_++] != kCr) return;
  }
}

std::string LineReader::read_line() {
  std::string line;
  scan_line([&line](std::string_view run) { line += run; });
  return line;
}

std::int64_t LineReader::copy_lines(std::int64_t count, LineWriter& out) {
  std::int64_t copied = 0;
  for (; copied < count && !at_end(); ++copied) {
    scan_line([&out](std::string_view run) { out.write(run); });
    out.end_line();
  }
  return copied;
}

void LineReader::copy_rest(LineWriter& out) {
  while (!eof()) {
    scan_line([&out](std::string_view run) { out.write(run); });
    out.end_line();
  }
}

}  // namespace kelvane
