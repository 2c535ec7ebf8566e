// Buffered line output for the rewrite's temporary file.
#include "line_writer.h"

#include <cstring>

namespace kelvane {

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
  if (const int error = file_->write(bytes.data(), bytes.size())) fail(error, "cannot write");
  written_ += bytes.size();
  // Starting the write to disk as we go leaves little for the final flush.
  if (written_ - handed_to_disk_ >= kWritebackStep) {
    file_->start_writeback(handed_to_disk_, written_ - handed_to_disk_);
    handed_to_disk_ = written_;
  }
}

std::unique_ptr<WritableFile> LineWriter::finish() {
  flush();
  return std::move(file_);
}

void LineWriter::commit() {
  flush();
  if (const int error = file_->sync()) fail(error, "cannot flush");
  if (const int error = file_->close()) fail(error, "cannot close");
}

}  // namespace kelvane
