// Keeps a library's own prints off the user's terminal: while an instance
// lives, standard output and standard error go to /dev/null.
#pragma once

namespace kelvane {

// libmdb prints warnings to stderr and hex dumps to stdout on damaged files;
// what goes wrong reaches the user as our own error message instead.
class QuietStdio {
 public:
  QuietStdio();
  ~QuietStdio();
  QuietStdio(const QuietStdio&) = delete;
  QuietStdio& operator=(const QuietStdio&) = delete;

 private:
  int saved_stdout_ = -1;
  int saved_stderr_ = -1;
};

}  // namespace kelvane
