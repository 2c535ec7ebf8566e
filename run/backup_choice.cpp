// The backup mode's decision.
#include "backup_choice.h"

#include <sys/stat.h>

#include "parameter_path.h"

namespace kelvane {

bool backup_due(std::string_view fname, BackupMode mode, FileSystem& files) {
  if (mode == BackupMode::kEachRun) return true;
  if (mode == BackupMode::kNone) return false;
  // A link or anything else in the backup's place counts as a backup kept.
  struct stat status {};
  return files.link_status(backup_file_path(fname), status) != 0;
}

}  // namespace kelvane
