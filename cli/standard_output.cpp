// Checking standard output once, at the end: the stream remembers a failed
// write, and the error number of the failing write is kept here.
#include "standard_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>
#include <system_error>

#include "output_error.h"

namespace kelvane {
namespace {

bool is_open(int descriptor) { return ::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF; }

// Opened read-only, the stand-in refuses writes with EBADF, as the closed
// descriptor did.
void hold(int descriptor) {
  // Kept across exec, as the stream it stands in for would be.
  const int opened = ::open("/dev/null", O_RDONLY);
  if (opened >= 0 && opened != descriptor) {
    ::dup2(opened, descriptor);
    ::close(opened);
  }
}

}  // namespace

void hold_closed_standard_streams() {
  // In order: open() takes the lowest free number, so each closed one is
  // filled before a higher one is looked at.
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (!is_open(descriptor)) hold(descriptor);
  }
}

void check_standard_output() {
  errno = 0;
  std::cout.flush();
  const bool lost = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  if (!lost) return;
  const int code = errno;
  std::cout.clear();
  throw OutputError(code == 0 ? std::string("cannot write to standard output")
                              : "cannot write to standard output: " + std::system_category().message(code),
                    "-", code);
}

}  // namespace kelvane
