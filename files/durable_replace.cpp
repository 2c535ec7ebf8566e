// The durable replace and the copy that the backup and the restore share.
#include "durable_replace.h"

#include <cerrno>
#include <random>
#include <utility>

#include "posix_file.h"

namespace kelvane {
namespace {

constexpr std::string_view kLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kNameTries = 100;
constexpr std::size_t kCopyStep = std::size_t{1} << 30;
constexpr std::size_t kCopyBufferSize = std::size_t{1} << 20;

// The errors by which create_unnamed says the file system has no such files.
bool no_unnamed_files(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// The errors by which copy_range says no copy in the kernel can be made.
bool no_kernel_copy(int error) {
  return error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL;
}

// The errors by which clone says the file systems share no blocks.
bool no_clone(int error) { return no_kernel_copy(error) || error == ENOTTY; }

}  // namespace

std::string temporary_suffix() {
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::string suffix(kTemporarySuffixLength, ' ');
  for (char& letter : suffix) letter = kLetters[random() % kLetters.size()];
  return suffix;
}

bool is_temporary_name(std::string_view name, std::string_view prefix) {
  return name.size() == prefix.size() + kTemporarySuffixLength && name.starts_with(prefix) &&
         name.find_first_not_of(kLetters, prefix.size()) == std::string_view::npos;
}

DurableReplace::DurableReplace(FileSystem& files, std::filesystem::path target,
                               std::string_view prefix, std::string what)
    : files_(files),
      target_(std::move(target)),
      folder_(target_.parent_path().empty() ? std::filesystem::path(".")
                                            : target_.parent_path()),
      prefix_(prefix),
      what_(std::move(what)) {
  create();
}

DurableReplace::~DurableReplace() {
  if (temporary_) (void)files_.remove(*temporary_);
}

std::filesystem::path DurableReplace::random_name() const {
  return folder_ / (prefix_ + temporary_suffix());
}

void DurableReplace::create() {
  int error = files_.create_unnamed(folder_, 0600, file_);
  if (error == 0 || !no_unnamed_files(error)) {
    if (error) fail(error, "cannot create the new file for");
    return;
  }
  for (int tries = 1;; ++tries) {
    const std::filesystem::path name = random_name();
    error = files_.create_exclusive(name, 0600, file_);
    if (error == 0) {
      temporary_ = name;
      return;
    }
    if (error != EEXIST || tries == kNameTries) fail(error, "cannot create the new file for");
  }
}

std::unique_ptr<WritableFile> DurableReplace::take_file() { return std::move(file_); }

void DurableReplace::finish_writing(std::unique_ptr<WritableFile> file) {
  if (const int error = file->sync()) fail(error, "cannot flush the new file for");
  if (!temporary_) {
    // Closing would lose it: it is closed once it has a name.
    unnamed_ = std::move(file);
    return;
  }
  if (const int error = file->close()) fail(error, "cannot close the new file for");
}

void DurableReplace::name_unnamed_file() {
  for (int tries = 1;; ++tries) {
    const std::filesystem::path name = random_name();
    const int error = unnamed_->link_as(name);
    if (error == 0) {
      temporary_ = name;
      break;
    }
    if (error != EEXIST || tries == kNameTries) fail(error, "cannot name the new file for");
  }
  if (const int error = std::exchange(unnamed_, nullptr)->close())
    fail(error, "cannot close the new file for");
}

void DurableReplace::put_in_place() {
  if (unnamed_) name_unnamed_file();
  if (const int error = files_.rename(*temporary_, target_)) fail(error, "cannot replace");
  temporary_.reset();
  // A folder that cannot be flushed at all (EINVAL) keeps its entries as
  // the file system does; any other failure is told, with what it means.
  const int error = files_.sync_folder(folder_);
  if (error != 0 && error != EINVAL)
    throw_file_error(error, target_,
                     "the " + what_ + " was replaced, but a power loss may undo that: cannot "
                     "flush the folder of");
}

void DurableReplace::commit(std::unique_ptr<WritableFile> file) {
  finish_writing(std::move(file));
  put_in_place();
}

void DurableReplace::fail(int code, std::string_view doing) const {
  throw_file_error(code, target_, std::string(doing) + " the " + what_);
}

void copy_all(FileSystem& files, ReadableFile& from, const std::filesystem::path& from_path,
              WritableFile& to, const std::filesystem::path& to_path) {
  for (;;) {
    std::size_t copied = 0;
    const int error = files.copy_range(from, to, kCopyStep, copied);
    if (error == 0 && copied == 0) return;
    if (error == 0) continue;
    if (!no_kernel_copy(error)) throw_file_error(error, to_path, "cannot copy into");
    break;
  }
  // The positions of both files stand where the kernel's copy left them.
  const std::unique_ptr<char[]> buffer(new char[kCopyBufferSize]);
  for (;;) {
    std::size_t got = 0;
    if (const int error = from.read(buffer.get(), kCopyBufferSize, got))
      throw_file_error(error, from_path, "cannot read");
    if (got == 0) return;
    if (const int error = to.write(buffer.get(), got))
      throw_file_error(error, to_path, "cannot write");
  }
}

void clone_or_copy(FileSystem& files, ReadableFile& from, const std::filesystem::path& from_path,
                   WritableFile& to, const std::filesystem::path& to_path) {
  const int error = files.clone(from, to);
  if (error == 0) return;
  if (!no_clone(error)) throw_file_error(error, to_path, "cannot copy into");
  copy_all(files, from, from_path, to, to_path);
}

}  // namespace kelvane
