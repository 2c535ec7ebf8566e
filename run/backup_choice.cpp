// The backup mode's decision.
#include "backup_choice.h"

#include <filesystem>
#include <system_error>

#include "parameter_path.h"

namespace kelvane {

bool backup_due(std::string_view fname, BackupMode mode) {
  if (mode == BackupMode::kEachRun) return true;
  if (mode == BackupMode::kNone) return false;
  // A link or anything else in the backup's place counts as a backup kept.
  std::error_code error;
  return !std::filesystem::exists(std::filesystem::symlink_status(backup_file_path(fname), error));
}

}  // namespace kelvane
