// The lock of one file's turn, on the folder that holds the file.
#include "file_turn_lock.h"

#include <cerrno>
#include <string>
#include <vector>

#include "durable_replace.h"
#include "parameter_path.h"
#include "posix_file.h"

namespace kelvane {
namespace {

std::filesystem::path folder_of(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// New files of a run that was killed before it renamed them (a backup can
// be as large as its file). Only a run that holds the folder's turn makes
// names of these forms there, so none of them is in work now. Best effort:
// a leftover that stays harms nothing but the space it takes.
void remove_leftovers(const std::filesystem::path& folder, FileSystem& files) {
  std::vector<std::string> names;
  if (files.list_folder(folder, names) != 0) return;
  for (const std::string& name : names) {
    if (is_temporary_name(name, kBackupPrefix) || is_temporary_name(name, kRewritePrefix))
      (void)files.remove(folder / name);
  }
}

}  // namespace

FileTurnLock::FileTurnLock(std::string_view fname, RewriteWaits& waits, FileSystem& files)
    : FileTurnLock(fname, waits, files, own_sweep_) {}

FileTurnLock::FileTurnLock(std::string_view fname, RewriteWaits& waits, FileSystem& files, LeftoverSweep& sweep) {
  if (fname.empty()) return;
  // The file a link names is the one rewritten, in its own folder.
  const std::filesystem::path file = rewritten_file_path(files, fname, true);
  const std::filesystem::path folder = folder_of(file);
  for (;;) {
    const int error = files.try_lock(folder, lock_);
    if (error == 0) {
      if (sweep.first_look(folder)) remove_leftovers(folder, files);
      return;
    }
    if (error == ENOENT || error == ENOTDIR) return;
    if (error != EWOULDBLOCK)
      throw_file_error(error, folder, "cannot lock the folder of \"" + file.string() + "\",");
    waits.wait_for_other_run(file);
  }
}

}  // namespace kelvane
