// The ".bak" copy of a parameter file, made through the durable replace so
// that a failure or a power loss at any moment leaves either the older
// backup or the whole new one.
#include "backup_copy.h"

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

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

void copy_into_backup(FileSystem& files, ReadableFile& in, const struct stat& status,
                      const std::filesystem::path& source, const std::filesystem::path& target) {
  DurableReplace replace(files, target, kBackupPrefix, kBackup);
  std::unique_ptr<WritableFile> out = replace.take_file();
  if (const int error = out->set_mode(status.st_mode & 0777))
    throw_file_error(error, target, "cannot set the permissions of the new " + kBackup);
  copy_all(files, in, source, *out, target);
  replace.commit(std::move(out));
}

}  // namespace

void make_backup_copy(std::string_view fname, FileSystem& files) {
  if (fname.empty()) return;
  const std::filesystem::path source = parameter_file_path(fname);
  const std::filesystem::path target = backup_file_path(fname);
  std::unique_ptr<ReadableFile> in;
  if (const int error = files.open_for_reading(source, in)) {
    if (error == ENOENT || error == ENOTDIR) return;
    fail(error, source, target, "cannot open");
  }
  struct stat status {};
  if (const int error = in->status(status)) fail(error, source, target, "cannot examine");
  if (!S_ISREG(status.st_mode)) {
    throw FileIoError(EINVAL, source,
                      "cannot make the backup copy of \"" + source.string() +
                          "\": it is not a regular file; the file was not changed");
  }
  try {
    copy_into_backup(files, *in, status, source, target);
  } catch (const FileIoError& error) {
    throw FileIoError(error.code(), source,
                      framing(source, target) + error.what() + "; the file was not changed");
  }
}

}  // namespace kelvane
