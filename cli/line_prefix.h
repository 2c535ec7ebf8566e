// Lines that name their run: with -C, a batch of parallel runs writes into
// one log, and each line must say which run folder it is about.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

namespace kelvane {

// Writes through to `target`, putting `prefix` before the first character
// of every line. Holds nothing back: what is written reaches `target` in
// order with what others write to it directly.
class LinePrefixBuffer : public std::streambuf {
 public:
  LinePrefixBuffer(std::streambuf* target, std::string prefix) : target_(target), prefix_(std::move(prefix)) {}

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override { return target_->pubsync(); }

 private:
  bool put_prefix_if_due();

  std::streambuf* target_;
  std::string prefix_;
  bool at_line_start_ = true;
};

// While alive, every line written to `stream` begins with `prefix`; an
// empty prefix changes nothing.
class StreamLinePrefix {
 public:
  StreamLinePrefix(std::ostream& stream, const std::string& prefix);
  ~StreamLinePrefix();
  StreamLinePrefix(const StreamLinePrefix&) = delete;
  StreamLinePrefix& operator=(const StreamLinePrefix&) = delete;

 private:
  std::ostream& stream_;
  std::streambuf* replaced_;
  LinePrefixBuffer buffer_;
};

}  // namespace kelvane
