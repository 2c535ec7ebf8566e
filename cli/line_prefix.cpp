// Putting a run folder's name before every line, one character or one run
// of characters at a time.
#include "line_prefix.h"

#include <cstring>

namespace kelvane {

// The prefix is owed by the first character of a line, not by the break before it, so a text
// ending in '\n' leaves no lone prefix behind.
bool LinePrefixBuffer::put_prefix_if_due() {
  if (!at_line_start_) return true;
  at_line_start_ = false;
  const auto size = static_cast<std::streamsize>(prefix_.size());
  return target_->sputn(prefix_.data(), size) == size;
}

LinePrefixBuffer::int_type LinePrefixBuffer::overflow(int_type c) {
  // An eof argument carries no character, so nothing is written and the prefix stays due;
  // not_eof() reports success.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  if (!put_prefix_if_due()) return traits_type::eof();
  if (traits_type::eq_int_type(target_->sputc(traits_type::to_char_type(c)), traits_type::eof()))
    return traits_type::eof();
  at_line_start_ = traits_type::to_char_type(c) == '\n';
  return c;
}

std::streamsize LinePrefixBuffer::xsputn(const char* text, std::streamsize count) {
  std::streamsize written = 0;
  while (written < count) {
    if (!put_prefix_if_due()) return written;
    const void* end = std::memchr(text + written, '\n', static_cast<std::size_t>(count - written));
    // One past the next break, or count when none is left: "a\nb" is passed on as 2 characters,
    // then 1.
    const std::streamsize line_end = end ? static_cast<const char*>(end) - text + 1 : count;
    const std::streamsize length = line_end - written;
    if (target_->sputn(text + written, length) != length) return written;
    written = line_end;
    at_line_start_ = end != nullptr;
  }
  return written;
}

StreamLinePrefix::StreamLinePrefix(std::ostream& stream, const std::string& prefix)
    : stream_(stream), replaced_(stream.rdbuf()), buffer_(replaced_, prefix) {
  if (!prefix.empty()) stream_.rdbuf(&buffer_);
}

StreamLinePrefix::~StreamLinePrefix() {
  stream_.flush();
  // buffer_ is destroyed right after this body, so the stream must let go of it here.
  stream_.rdbuf(replaced_);
}

}  // namespace kelvane
