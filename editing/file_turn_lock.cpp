// The lock of one file's turn, on the folder that holds the file.
#include "file_turn_lock.h"

#include <cerrno>
#include <string>

#include "parameter_path.h"
#include "posix_file.h"

namespace kelvane {
namespace {

std::filesystem::path folder_of(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace

FileTurnLock::FileTurnLock(std::string_view fname, RewriteWaits& waits, FileSystem& files) {
  if (fname.empty()) return;
  // The file a link names is the one rewritten, in its own folder.
  const std::filesystem::path file = rewritten_file_path(fname);
  const std::filesystem::path folder = folder_of(file);
  for (;;) {
    const int error = files.try_lock(folder, lock_);
    if (error == 0 || error == ENOENT || error == ENOTDIR) return;
    if (error != EWOULDBLOCK)
      throw_file_error(error, folder, "cannot lock the folder of \"" + file.string() + "\",");
    waits.wait_for_other_run(file);
  }
}

}  // namespace kelvane
