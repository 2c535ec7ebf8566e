// The files a rewrite must refuse before it writes anything, the backup
// included: what is not a regular file, what the user took the write bits
// from or may not write, and what is hard-linked.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "file_system.h"

namespace kelvane {

// Why a file of this status must not be rewritten, worded to follow the
// file's name ("is not a regular file (a FIFO)"); nothing when it may be.
// `write_access_error` is 0 when the running user may write the file, else
// the errno that FileSystem::access gave for writing it.
std::optional<std::string> rewrite_refusal(const struct stat& status, int write_access_error);
// The same, where `own_names` of the file's names are its own (see
// count_own_names): only names beyond those refuse it.
std::optional<std::string> rewrite_refusal(const struct stat& status, int write_access_error, nlink_t own_names);

// What a file's turn needs besides the file, as far as it can be known
// without writing: a name that is not one of the system's own (/dev, /proc,
// /sys), folders where the new file (beside `rewritten`) and the backup
// copy (`backup`) can be made and renamed by the running user, a backup
// name and path that fit the file system, and no folder under that name.
// Worded to follow the file's name; nothing when all is there.
std::optional<std::string> turn_refusal(FileSystem& files, const std::filesystem::path& name,
                                        const std::filesystem::path& rewritten,
                                        const std::filesystem::path& backup);

// What turn_refusal asks of a folder, asked once per folder for the files
// of one check: a run's files mostly share one, and nothing the check does
// changes a folder.
class FolderFacts {
 public:
  explicit FolderFacts(FileSystem& files) : files_(files) {}

  FileSystem& files() { return files_; }

  std::optional<std::string_view> kernel_file_system(const std::filesystem::path& folder);
  // The device the folder is on; nothing where it cannot be asked.
  std::optional<dev_t> device(const std::filesystem::path& folder);
  // FileSystem::access for making and renaming entries in the folder.
  int entry_access(const std::filesystem::path& folder);
  // FileSystem::name_limits of the folder; nonzero where they cannot be learnt.
  int name_limits(const std::filesystem::path& folder, NameLimits& limits);

 private:
  struct Facts {
    std::optional<std::optional<std::string_view>> kernel;
    std::optional<std::optional<dev_t>> device;
    std::optional<int> access;
    std::optional<int> limits_error;
    NameLimits limits;
  };

  FileSystem& files_;
  std::map<std::filesystem::path, Facts> folders_;
};

// The same, with the facts of the folders of earlier files of the check.
// `device`, where known, is the device of the file `name` leads to: on its
// folder's device it is on its folder's file system, which is not asked again.
std::optional<std::string> turn_refusal(FolderFacts& folders, const std::filesystem::path& name,
                                        const std::filesystem::path& rewritten,
                                        const std::filesystem::path& backup,
                                        std::optional<dev_t> device = std::nullopt);

// Looks at `path` (following links) without opening it, so that a FIFO
// cannot block, and throws RefusedFileError naming the file when it must not
// be rewritten. A file that does not exist passes: opening it reports that.
// Other failures to examine it throw FileIoError.
void check_rewritable(const std::filesystem::path& path, FileSystem& files);

// The same decision for a file already opened, on its status.
void check_rewritable(FileSystem& files, const struct stat& status, const std::filesystem::path& path);

}  // namespace kelvane
