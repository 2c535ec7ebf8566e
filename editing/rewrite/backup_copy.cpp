// The ".bak" copy of a parameter file, made through the durable replace so
// that a failure or a power loss at any moment leaves either the older
// backup or the whole new one.
#include "backup_copy.h"

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "durable_replace.h"
#include "file_errors.h"
#include "own_names.h"
#include "parameter_path.h"
#include "posix_file.h"

namespace kelvane {
namespace {

std::string framing(std::string_view what, const std::filesystem::path& source, const std::filesystem::path& target) {
  return "cannot make the " + std::string(what) + " \"" + target.string() + "\" of \"" + source.string() + "\": ";
}

[[noreturn]] void fail(int code, std::string_view what, const std::filesystem::path& source,
                       const std::filesystem::path& target, std::string_view doing) {
  throw FileIoError(code, source,
                    framing(what, source, target) + std::string(doing) + " \"" + source.string() +
                        "\": " + std::system_category().message(code) +
                        "; the file was not changed");
}

// Runs `step`, telling its FileIoError as a failed copy of `source`.
template <typename Step>
void as_copy_of(std::string_view what, const std::filesystem::path& source, const std::filesystem::path& target,
                Step step) {
  try {
    step();
  } catch (const FileIoError& error) {
    throw FileIoError(error.code(), source,
                      framing(what, source, target) + error.what() + "; the file was not changed");
  }
}

// The errors by which hard_link says the file system gives no file a second name.
bool no_hard_links(int error) {
  return error == EPERM || error == EXDEV || error == EOPNOTSUPP || error == ENOTSUP || error == EMLINK ||
         error == ENOSYS;
}

bool same_file(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Gives `source` a temporary backup name in `folder`: 0, or hard_link's errno.
int link_temporary(FileSystem& files, const std::filesystem::path& source, const std::filesystem::path& folder,
                   std::filesystem::path& temporary) {
  constexpr int kNameTries = 100;
  for (int tries = 1;; ++tries) {
    temporary = folder / (std::string(kBackupPrefix) + temporary_suffix());
    const int error = files.hard_link(source, temporary);
    if (error != EEXIST || tries == kNameTries) return error;
  }
}

// The backup as the file's second name: false where the file system has no
// hard links. The file's data is flushed first (cheap where it is on disk
// already), since the backup is the file itself; the name goes straight to
// `target` where nothing has it, else to a temporary name renamed over
// `target`, so that the older backup stays whole until then; then the folder
// is flushed, so that the backup is durable before the file is replaced.
bool link_backup(FileSystem& files, const std::filesystem::path& source, const std::filesystem::path& target,
                 const struct stat& status) {
  const std::filesystem::path folder = source.has_parent_path() ? source.parent_path() : std::filesystem::path(".");
  std::unique_ptr<ReadableFile> in;
  if (const int error = files.open_not_following(source, in)) fail(error, "backup copy", source, target, "cannot open");
  if (const int error = files.sync_data(*in)) fail(error, "backup copy", source, target, "cannot flush");
  struct stat older {};
  const int missing = files.link_status(target, older);
  if (missing != 0 && missing != ENOENT) fail(missing, "backup copy", source, target, "cannot examine the backup of");
  // A killed run's backup that is the file already: only its folder's flush may be missing.
  const bool done = missing == 0 && same_file(older, status);
  int error = done || missing == 0 ? EEXIST : files.hard_link(source, target);
  if (error == EEXIST && !done) {
    std::filesystem::path temporary;
    error = link_temporary(files, source, folder, temporary);
    if (error == 0 && (error = files.rename(temporary, target)) != 0) (void)files.remove(temporary);
  } else if (done) {
    error = 0;
  }
  if (no_hard_links(error)) return false;
  if (error != 0) fail(error, "backup copy", source, target, "cannot link");
  error = files.sync_folder(folder);
  if (error != 0 && error != EINVAL)
    throw_file_error(error, target, "cannot make the backup copy of \"" + source.string() +
                                        "\": it was made, but a power loss may undo that: cannot flush the folder of");
  return true;
}

}  // namespace

PendingBackup::PendingBackup() = default;
PendingBackup::PendingBackup(PendingBackup&&) noexcept = default;
PendingBackup& PendingBackup::operator=(PendingBackup&&) noexcept = default;
PendingBackup::~PendingBackup() = default;

void PendingBackup::finish() {
  // A file the run leaves unchanged is not left with a second name.
  if (FileSystem* files = std::exchange(link_in_, nullptr))
    *this = start_file_copy(fname_, backup_file_path(fname_), "backup copy", *files);
  if (!replace_) return;
  // Dropped whatever happens: a second finish has nothing to do.
  const std::unique_ptr<DurableReplace> replace = std::move(replace_);
  as_copy_of(what_, source_, target_, [&] { replace->commit(std::move(copy_)); });
}

void PendingBackup::finish_before_replacing() {
  if (FileSystem* files = std::exchange(link_in_, nullptr)) {
    if (link_backup(*files, parameter_file_path(fname_), backup_file_path(fname_), status_)) return;
    *this = start_file_copy(fname_, backup_file_path(fname_), "backup copy", *files);
  }
  finish();
}

void PendingBackup::finish_quietly() noexcept {
  try {
    finish();
  } catch (...) {
    // The failure already being told is the run's; the file is unchanged.
  }
}

PendingBackup start_backup_copy(std::string_view fname, FileSystem& files) {
  const std::filesystem::path source = parameter_file_path(fname);
  const std::filesystem::path target = backup_file_path(fname);
  struct stat status {};
  // A link's backup is a copy of what it leads to; a missing file, another
  // kind of file or one with names of others is the copy's to tell about.
  const int error = fname.empty() ? ENOENT : files.link_status(source, status);
  if (error != 0 && error != ENOENT && error != ENOTDIR) fail(error, "backup copy", source, target, "cannot examine");
  nlink_t own = 1;
  if (error == 0 && S_ISREG(status.st_mode) && count_own_names(files, source, status, own) == 0 &&
      status.st_nlink <= own) {
    PendingBackup backup;
    backup.link_in_ = &files;
    backup.status_ = status;
    backup.fname_ = fname;
    return backup;
  }
  return start_file_copy(fname, target, "backup copy", files);
}

PendingBackup start_file_copy(std::string_view fname, const std::filesystem::path& target, std::string_view what,
                              FileSystem& files) {
  PendingBackup backup;
  if (fname.empty()) return backup;
  const std::filesystem::path source = parameter_file_path(fname);
  std::unique_ptr<ReadableFile> in;
  if (const int error = files.open_for_reading(source, in)) {
    if (error == ENOENT || error == ENOTDIR) return backup;
    fail(error, what, source, target, "cannot open");
  }
  struct stat status {};
  if (const int error = in->status(status)) fail(error, what, source, target, "cannot examine");
  if (!S_ISREG(status.st_mode)) {
    throw FileIoError(EINVAL, source,
                      "cannot make the " + std::string(what) + " of \"" + source.string() +
                          "\": it is not a regular file; the file was not changed");
  }
  as_copy_of(what, source, target, [&] {
    auto replace = std::make_unique<DurableReplace>(files, target, kBackupPrefix, std::string(what));
    std::unique_ptr<WritableFile> copy = replace->take_file();
    if (const int error = copy->set_mode(status.st_mode & 0777))
      throw_file_error(error, target, "cannot set the permissions of the new " + std::string(what));
    copy_all(files, *in, source, *copy, target);
    // Length 0 is up to the file's end.
    copy->start_writeback(0, 0);
    backup.replace_ = std::move(replace);
    backup.copy_ = std::move(copy);
  });
  backup.source_ = source;
  backup.target_ = target;
  backup.what_ = what;
  return backup;
}

void make_backup_copy(std::string_view fname, FileSystem& files) { start_backup_copy(fname, files).finish(); }

void make_pristine_copy(std::string_view fname, FileSystem& files) {
  const std::filesystem::path target = pristine_file_path(fname);
  struct stat status {};
  // Made under the folder's turn lock: what is there now stays.
  if (fname.empty() || files.link_status(target, status) == 0) return;
  start_file_copy(fname, target, "pristine copy", files).finish();
}

}  // namespace kelvane
