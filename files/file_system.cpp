// The file operations' helpers, shared by the rewrite, the backup and the
// checks.
#include "file_system.h"

#include <cerrno>
#include <string>

#include "posix_file.h"

namespace kelvane {

std::unique_ptr<ReadableFile> open_for_reading(FileSystem& files, const std::filesystem::path& path,
                                               std::string_view what) {
  struct stat status {};
  return open_for_reading(files, path, what, status);
}

std::unique_ptr<ReadableFile> open_for_reading(FileSystem& files, const std::filesystem::path& path,
                                               std::string_view what, struct stat& status) {
  std::unique_ptr<ReadableFile> file;
  if (const int error = files.open_for_reading(path, file))
    throw_file_error(error, path, "cannot open " + std::string(what));
  status = status_of(*file, path);
  // open(2) accepts a folder for reading; say so now rather than at the first read.
  if (S_ISDIR(status.st_mode)) throw_file_error(EISDIR, path, "cannot open " + std::string(what));
  return file;
}

struct stat status_of(ReadableFile& file, const std::filesystem::path& path) {
  struct stat status {};
  if (const int error = file.status(status)) throw_file_error(error, path, "cannot examine");
  return status;
}

std::optional<std::filesystem::path> full_path(FileSystem& files, const std::filesystem::path& path) {
  if (path.is_absolute()) return path.lexically_normal();
  std::filesystem::path folder;
  if (files.current_folder(folder) != 0) return std::nullopt;
  return (folder / path).lexically_normal();
}

}  // namespace kelvane
