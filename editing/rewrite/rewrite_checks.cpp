// Refusing files that a rewrite by rename would damage or that the user has
// kept from being changed.
#include "rewrite_checks.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <system_error>

#include "file_errors.h"
#include "file_kind.h"
#include "file_system_kind.h"
#include "own_names.h"
#include "posix_file.h"

namespace kelvane {
namespace {

std::string octal_mode(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

std::optional<std::string> access_refusal(int write_access_error) {
  switch (write_access_error) {
    case 0:
      return std::nullopt;
    case EROFS:
      return "is on a read-only file system";
    case EACCES:
    case EPERM:
      // Replacing the file needs only a writable folder; editing it in
      // place needs write permission on the file, and that is the right
      // asked for, so that nobody takes over a file they may not change.
      return "is not writable by the running user (it may only be rewritten by a user who may "
             "write the file itself)";
    default:
      // Anything else (a busy executable, say) is left to the rewrite to report.
      return std::nullopt;
  }
}

std::filesystem::path folder_of(const std::filesystem::path& path) {
  return path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
}


// The new file and the rename need write and search permission on the folder.
std::optional<std::string> folder_refusal(FolderFacts& folders, const std::filesystem::path& folder,
                                          std::string_view what) {
  const int error = folders.entry_access(folder);
  if (error == 0 || error == ENOENT) return std::nullopt;
  return "cannot be changed: the running user may not make " + std::string(what) + " in the folder \"" +
         folder.string() + "\" (" + std::system_category().message(error) + ")";
}

std::string too_long(std::string_view what, const std::string& text, std::size_t longest) {
  return "cannot have its backup copy: the " + std::string(what) + " \"" + text + "\" is " +
         std::to_string(text.size()) + " bytes, longer than the " + std::to_string(longest) +
         " the file system allows";
}

// The backup's name and path within the file system's limits. Limits that
// cannot be learnt are left to the backup to meet.
std::optional<std::string> backup_name_refusal(FolderFacts& folders, const std::filesystem::path& backup) {
  NameLimits limits;
  if (folders.name_limits(folder_of(backup), limits) != 0) return std::nullopt;
  const std::string name = backup.filename().string();
  if (limits.name > 0 && name.size() > limits.name) return too_long("name", name, limits.name);
  // The limit on paths counts the terminating NUL.
  if (limits.path > 0 && backup.string().size() >= limits.path)
    return too_long("path", backup.string(), limits.path - 1);
  return std::nullopt;
}

// The kernel's file system the entry `path` lives in or leads to, as
// kernel_file_system_of tells it; `device` as turn_refusal takes it.
std::optional<std::string_view> kernel_file_system_of(FolderFacts& folders, const std::filesystem::path& path,
                                                      std::optional<dev_t> device) {
  if (auto name = folders.kernel_file_system(folder_of(path))) return name;
  if (device && folders.device(folder_of(path)) == device) return std::nullopt;
  return kernel_file_system_at(folders.files(), path);
}

}  // namespace

std::optional<std::string_view> FolderFacts::kernel_file_system(const std::filesystem::path& folder) {
  Facts& facts = folders_[folder];
  if (!facts.kernel) facts.kernel = kernel_file_system_at(files_, folder);
  return *facts.kernel;
}

std::optional<dev_t> FolderFacts::device(const std::filesystem::path& folder) {
  Facts& facts = folders_[folder];
  struct stat status {};
  if (!facts.device)
    facts.device = files_.status(folder, status) == 0 ? std::optional<dev_t>(status.st_dev) : std::nullopt;
  return *facts.device;
}

int FolderFacts::entry_access(const std::filesystem::path& folder) {
  Facts& facts = folders_[folder];
  if (!facts.access) facts.access = files_.access(folder, W_OK | X_OK);
  return *facts.access;
}

int FolderFacts::name_limits(const std::filesystem::path& folder, NameLimits& limits) {
  Facts& facts = folders_[folder];
  if (!facts.limits_error) facts.limits_error = files_.name_limits(folder, facts.limits);
  limits = facts.limits;
  return *facts.limits_error;
}

std::optional<std::string> turn_refusal(FileSystem& files, const std::filesystem::path& name,
                                        const std::filesystem::path& rewritten,
                                        const std::filesystem::path& backup) {
  FolderFacts folders(files);
  return turn_refusal(folders, name, rewritten, backup);
}

std::optional<std::string> turn_refusal(FolderFacts& folders, const std::filesystem::path& name,
                                        const std::filesystem::path& rewritten,
                                        const std::filesystem::path& backup, std::optional<dev_t> device) {
  // By the file system, not the path: /dev/shm holds ordinary files, and a
  // link may lead into /proc from anywhere.
  // A name that is no link is where the new file goes: one look serves both.
  std::optional<std::string_view> kernel = kernel_file_system_of(folders, name, device);
  if (!kernel && rewritten != name) kernel = kernel_file_system_of(folders, rewritten, device);
  if (kernel)
    return "names a file of the system (on the kernel's " + std::string(*kernel) +
           " file system), not a parameter file";
  if (auto refusal = folder_refusal(folders, folder_of(rewritten), "the new file")) return refusal;
  if (folder_of(backup) != folder_of(rewritten))
    if (auto refusal = folder_refusal(folders, folder_of(backup), "the backup copy")) return refusal;
  if (auto refusal = backup_name_refusal(folders, backup)) return refusal;
  struct stat status {};
  if (folders.files().status(backup, status) == 0 && S_ISDIR(status.st_mode))
    return "cannot have its backup copy: a folder has the name \"" + backup.string() + "\"";
  return std::nullopt;
}

std::optional<std::string> rewrite_refusal(const struct stat& status, int write_access_error) {
  return rewrite_refusal(status, write_access_error, 1);
}

std::optional<std::string> rewrite_refusal(const struct stat& status, int write_access_error, nlink_t own_names) {
  if (!S_ISREG(status.st_mode)) {
    return "is not a regular file (it is " + file_kind_name(status.st_mode, "an unknown kind of file") + ")";
  }
  // Root may write anything, so the bits are asked on their own: a user who
  // took every write bit away does not want the file changed.
  if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return "has no write permission for anyone (mode " + octal_mode(status.st_mode) + ")";
  if (auto refusal = access_refusal(write_access_error)) return refusal;
  if (status.st_nlink > own_names)
    return "is hard-linked (" + std::to_string(status.st_nlink) +
           " names): the rewrite replaces it by a new file, which would leave its other names "
           "with the old content";
  return std::nullopt;
}

void check_rewritable(const std::filesystem::path& path, FileSystem& files) {
  struct stat status {};
  if (const int error = files.status(path, status)) {
    if (error == ENOENT) return;
    throw_file_error(error, path, "cannot examine parameter file");
  }
  check_rewritable(files, status, path);
}

void check_rewritable(FileSystem& files, const struct stat& status, const std::filesystem::path& path) {
  // Access is asked only for a regular file with write bits: for the others
  // the refusal does not depend on it.
  const bool ask = S_ISREG(status.st_mode) && (status.st_mode & 0222) != 0;
  nlink_t own = 1;
  if (const int error = S_ISREG(status.st_mode) ? count_own_names(files, path, status, own) : 0)
    throw_file_error(error, path.string() + ".bak", "cannot examine the backup copy");
  if (auto refusal = rewrite_refusal(status, ask ? files.access(path, W_OK) : 0, own))
    throw RefusedFileError(path, *refusal);
}

}  // namespace kelvane
