// Buffered line output for the rewrite's temporary file.
#include "line_writer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace kelvane {

LineWriter::LineWriter(UniqueFd fd, std::filesystem::path path, std::string what,
                       std::size_t buffer_size)
    : fd_(std::move(fd)),
      path_(std::move(path)),
      what_(std::move(what)),
      buffer_(new char[buffer_size]),
      capacity_(buffer_size) {}

void LineWriter::write(std::string_view bytes) {
  // A long run goes out as it is rather than through the buffer.
  if (bytes.size() >= capacity_ / 4) {
    flush();
    put(bytes);
    return;
  }
  if (bytes.size() > capacity_ - used_) flush();
  std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void LineWriter::flush() {
  put(std::string_view(buffer_.get(), used_));
  used_ = 0;
}

void LineWriter::put(std::string_view bytes) {
  if (const int error = write_all(fd_.get(), bytes.data(), bytes.size()))
    fail(error, "cannot write");
  written_ += bytes.size();
  // Starting the write to disk as we go leaves little for the final flush.
  if (written_ - handed_to_disk_ >= kWritebackStep) {
    start_writeback(fd_.get(), handed_to_disk_, written_ - handed_to_disk_);
    handed_to_disk_ = written_;
  }
}

void LineWriter::commit() {
  flush();
  if (::fsync(fd_.get()) != 0) fail(errno, "cannot flush");
  if (const int error = fd_.close()) fail(error, "cannot close");
}

void LineWriter::fail(int code, std::string_view doing) const {
  throw_file_error(code, path_, std::string(doing) + " " + what_);
}

}  // namespace kelvane
