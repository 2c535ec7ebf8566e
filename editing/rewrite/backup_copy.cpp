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

const std::string kBackup = "backup copy";

std::string framing(const std::filesystem::path& source, const std::filesystem::path& target) {
  return "cannot make the backup copy \"" + target.string() + "\" of \"" + source.string() +
         "\": ";
}

[[noreturn]] void fail(int code, const std::filesystem::path& source,
                       const std::filesystem::path& target, std::string_view doing) {
  throw FileIoError(code, source,
                    framing(source, target) + std::string(doing) + " \"" + source.string() +
                        "\": " + std::system_category().message(code) +
                        "; the file was not changed");
}

// Runs `step`, telling its FileIoError as a failed backup of `source`.
template <typename Step>
void as_backup_of(const std::filesystem::path& source, const std::filesystem::path& target, Step step) {
  try {
    step();
  } catch (const FileIoError& error) {
    throw FileIoError(error.code(), source,
                      framing(source, target) + error.what() + "; the file was not changed");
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
  as_backup_of(source_, target_, [&] { replace->commit(std::move(copy_)); });
}

void PendingBackup::finish_quietly() noexcept {
  try {
    finish();
  } catch (...) {
    // The failure already being told is the run's; the file is unchanged.
  }
}

PendingBackup start_backup_copy(std::string_view fname, FileSystem& files) {
  PendingBackup backup;
  if (fname.empty()) return backup;
  const std::filesystem::path source = parameter_file_path(fname);
  const std::filesystem::path target = backup_file_path(fname);
  std::unique_ptr<ReadableFile> in;
  if (const int error = files.open_for_reading(source, in)) {
    if (error == ENOENT || error == ENOTDIR) return backup;
    fail(error, source, target, "cannot open");
  }
  struct stat status {};
  if (const int error = in->status(status)) fail(error, source, target, "cannot examine");
  if (!S_ISREG(status.st_mode)) {
    throw FileIoError(EINVAL, source,
                      "cannot make the backup copy of \"" + source.string() +
                          "\": it is not a regular file; the file was not changed");
  }
  as_backup_of(source, target, [&] {
    auto replace = std::make_unique<DurableReplace>(files, target, kBackupPrefix, kBackup);
    std::unique_ptr<WritableFile> copy = replace->take_file();
    if (const int error = copy->set_mode(status.st_mode & 0777))
      throw_file_error(error, target, "cannot set the permissions of the new " + kBackup);
    copy_all(files, *in, source, *copy, target);
    // Length 0 is up to the file's end.
    copy->start_writeback(0, 0);
    backup.replace_ = std::move(replace);
    backup.copy_ = std::move(copy);
  });
  backup.source_ = source;
  backup.target_ = target;
  return backup;
}

void make_backup_copy(std::string_view fname, FileSystem& files) { start_backup_copy(fname, files).finish(); }

}  // namespace kelvane
