// Keeps a library's own prints off the user's terminal: while an instance
// lives, standard output and standard error go to /dev/null. Here, beside
// the seam, since it is the one place that calls the system for a file;
// the seam itself covers files the tool reads and writes, not the process's
// own descriptors.
#pragma once

namespace kelvane {

// A database library may print warnings to stderr and hex dumps to stdout
// on damaged files; what goes wrong reaches the user as the tool's own error
// message instead.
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
