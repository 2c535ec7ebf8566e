// For the tests that need another user: a rewrite run in a child process
// that has given up root for that user.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "file_errors.h"
#include "file_rewrite.h"

namespace kelvane::testing {

constexpr uid_t kNobody = 65534;

// Exit codes of the child that runs as another user.
enum ChildOutcome { kRefused = 0, kRewritten = 1, kOtherError = 2, kNoSetuid = 3 };

inline int update_as_user(uid_t user, const std::filesystem::path& path) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0) ::_exit(kNoSetuid);
    try {
      SleepWaits waits(std::chrono::milliseconds(0));
      file_update(system_files(), path.string(), 1, 1, u"9", num_chars, waits);
      ::_exit(kRewritten);
    } catch (const RefusedFileError&) {
      ::_exit(kRefused);
    } catch (...) {
      ::_exit(kOtherError);
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kelvane::testing
