// Redirecting fds 1 and 2 to /dev/null for a scope, and back.
#include "quiet_stdio.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace kelvane {
namespace {

int duplicate(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 0); }

}  // namespace

QuietStdio::QuietStdio() {
  // What the program printed before stays on the terminal.
  std::fflush(stdout);
  std::fflush(stderr);
  const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_fd < 0) return;
  saved_stdout_ = duplicate(STDOUT_FILENO);
  saved_stderr_ = duplicate(STDERR_FILENO);
  if (saved_stdout_ >= 0) ::dup2(null_fd, STDOUT_FILENO);
  if (saved_stderr_ >= 0) ::dup2(null_fd, STDERR_FILENO);
  ::close(null_fd);
}

QuietStdio::~QuietStdio() {
  // The library's buffered prints must drain into /dev/null, not later onto
  // the terminal.
  std::fflush(stdout);
  std::fflush(stderr);
  if (saved_stdout_ >= 0) {
    ::dup2(saved_stdout_, STDOUT_FILENO);
    ::close(saved_stdout_);
  }
  if (saved_stderr_ >= 0) {
    ::dup2(saved_stderr_, STDERR_FILENO);
    ::close(saved_stderr_);
  }
}

}  // namespace kelvane
