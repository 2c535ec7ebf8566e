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
  if (bytes.size() > capacity_ - used_) {
    flush();
    // A run larger than the buffer goes out at once instead of in pieces.
    if (bytes.size() >= capacity_) {
      if (const int error = write_all(fd_.get(), bytes.data(), bytes.size()))
        fail(error, "cannot write");
      return;
    }
  }
  std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void LineWriter::flush() {
  if (const int error = write_all(fd_.get(), buffer_.get(), used_)) fail(error, "cannot write");
  used_ = 0;
}

void LineWriter::commit() {
  flush();
  if (::fsync(fd_.get()) != 0) fail(errno, "cannot flush to disk");
  if (const int error = fd_.close()) fail(error, "cannot close");
}

void LineWriter::fail(int code, std::string_view doing) const {
  throw_file_error(code, path_, std::string(doing) + " " + what_);
}

}  // namespace kelvane
