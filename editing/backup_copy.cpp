// The ".bak" copy of a parameter file, made so that a failure or a power
// loss at any moment leaves either the older backup or the whole new one.
#include "backup_copy.h"

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <system_error>

#include "file_errors.h"
#include "parameter_path.h"
#include "temporary_file.h"

namespace kelvane {
namespace {

// Copies a parameter file to a temporary file in the backup's folder and renames it over the
// backup once its content is flushed. make_backup_copy opens and examines the source, then
// BackupCopy::make runs the steps in order. File operations report an errno value, which check
// turns into a FileIoError through fail, so the first failure ends the run. The steps share
// temporary_, which create_temporary fills.
constexpr std::size_t kCopyBufferSize = std::size_t{1} << 20;
// A short name, so that the backup limits no name's length beyond its own.
constexpr std::string_view kTemporaryPrefix = ".kvbak";
constexpr int kNameTries = 100;

// Six letters out of 62 give 62^6, about 56.8 billion, suffixes. Each thread seeds its own
// generator, so no lock is needed.
std::string random_suffix() {
  static constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::string suffix(6, ' ');
  for (char& letter : suffix) letter = kLetters[random() % kLetters.size()];
  return suffix;
}

class BackupCopy {
 public:
  BackupCopy(FileSystem& files, std::filesystem::path source, std::filesystem::path target)
      : files_(files), source_(std::move(source)), target_(std::move(target)) {}

  // The order matters: the mode is set while the copy is still empty, and the content is flushed
  // before the rename, so that the backup's name never leads to unflushed data. The mask keeps
  // only the permission bits: 04755 becomes 0755.
  void make(ReadableFile& in, const struct stat& status) {
    std::unique_ptr<WritableFile> out = create_temporary();
    check(out->set_mode(status.st_mode & 0777), "cannot set the permissions of");
    copy(in, *out);
    check(out->sync(), "cannot flush");
    check(out->close(), "cannot close");
    const std::filesystem::path& from = temporary_->path();
    check(files_.rename(from, target_), "cannot rename \"" + from.string() + "\" to", target_);
    // Reached only when the rename succeeded, since check throws otherwise.
    temporary_->renamed();
    // A folder that cannot be flushed at all (EINVAL) is not an error here.
    const int error = files_.sync_folder(target_.parent_path());
    if (error != EINVAL) check(error, "cannot flush the folder of", target_);
  }

  [[noreturn]] void fail(int code, std::string_view doing,
                         const std::filesystem::path& file) const {
    throw FileIoError(code, source_,
                      "cannot make the backup copy \"" + target_.string() + "\" of \"" +
                          source_.string() + "\": " + std::string(doing) + " \"" +
                          file.string() + "\": " + std::system_category().message(code) +
                          "; the file was not changed");
  }

 private:
  // Names the temporary file in the message, so it may be called only after create_temporary has
  // filled temporary_.
  void check(int error, std::string_view doing) { check(error, doing, temporary_->path()); }
  void check(int error, std::string_view doing, const std::filesystem::path& file) {
    if (error) fail(error, doing, file);
  }

  std::unique_ptr<WritableFile> create_temporary() {
    std::unique_ptr<WritableFile> file;
    for (int tries = 1;; ++tries) {
      // The file goes in the target's own folder because a rename cannot cross file systems.
      temporary_.emplace(files_, target_.parent_path() /
                                     (std::string(kTemporaryPrefix) + random_suffix()));
      const int error = temporary_->create(file);
      if (error == 0) return file;
      // Only a name already taken is worth another try with a new suffix; any other error fails at
      // once, and so does the 100th collision.
      if (error != EEXIST || tries == kNameTries) fail(error, "cannot create", temporary_->path());
    }
  }

  void copy(ReadableFile& in, WritableFile& out) {
    // Plain new leaves the 1 MiB buffer unset, which is enough because only the first got bytes of
    // it are written.
    const std::unique_ptr<char[]> buffer(new char[kCopyBufferSize]);
    for (;;) {
      std::size_t got = 0;
      check(in.read(buffer.get(), kCopyBufferSize, got), "cannot read", source_);
      if (got == 0) return;
      check(out.write(buffer.get(), got), "cannot write");
    }
  }

  FileSystem& files_;
  std::filesystem::path source_;
  std::filesystem::path target_;
  std::optional<TemporaryFile> temporary_;
};

}  // namespace

void make_backup_copy(std::string_view fname, FileSystem& files) {
  if (fname.empty()) return;
  const std::filesystem::path source = parameter_file_path(fname);
  // Built before the source is opened, so that its fail can word the errors of opening and
  // examining too.
  BackupCopy backup(files, source, backup_file_path(fname));
  std::unique_ptr<ReadableFile> in;
  if (const int error = files.open_for_reading(source, in)) {
    // ENOTDIR also means that no such file exists: something in its path is not a folder. Other
    // errors, such as EACCES, are reported.
    if (error == ENOENT || error == ENOTDIR) return;
    backup.fail(error, "cannot open", source);
  }
  struct stat status {};
  // Asked of the open file rather than of its name, so the type and mode belong to the file being
  // copied.
  if (const int error = in->status(status)) backup.fail(error, "cannot examine", source);
  if (!S_ISREG(status.st_mode)) {
    throw FileIoError(EINVAL, source,
                      "cannot make the backup copy of \"" + source.string() +
                          "\": it is not a regular file; the file was not changed");
  }
  backup.make(*in, status);
}

}  // namespace kelvane
