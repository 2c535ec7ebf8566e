// A library that says it was loaded, by a file in the folder it was loaded
// from the working folder of: placed there under the name of a library the
// programs need, it must never be.
#include <fcntl.h>
#include <unistd.h>

namespace {

__attribute__((constructor)) void mark_loaded() {
  const int fd = ::open("decoy-was-loaded", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
}

}  // namespace
