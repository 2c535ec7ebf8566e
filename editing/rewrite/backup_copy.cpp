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

}  // namespace

PendingBackup::PendingBackup() = default;
PendingBackup::PendingBackup(PendingBackup&&) noexcept = default;
PendingBackup& PendingBackup::operator=(PendingBackup&&) noexcept = default;
PendingBackup::~PendingBackup() = default;

void PendingBackup::finish() {
  if (!replace_) return;
  // Dropped whatever happens: a second finish has nothing to do.
  const std::unique_ptr<DurableReplace> replace = std::move(replace_);
  as_copy_of(what_, source_, target_, [&] { replace->commit(std::move(copy_)); });
}

void PendingBackup::finish_quietly() noexcept {
  try {
    finish();
  } catch (...) {
    // The failure already being told is the run's; the file is unchanged.
  }
}

PendingBackup start_backup_copy(std::string_view fname, FileSystem& files) {
  return start_file_copy(fname, backup_file_path(fname), "backup copy", files);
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
