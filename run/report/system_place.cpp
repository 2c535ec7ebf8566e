// Following an output's path link by link, through the file seam.
#include "system_place.h"

#include <sys/stat.h>

namespace kelvane {
namespace {

// More than the system itself follows (40) is a loop: the write fails there anyway.
constexpr int kMostLinks = 40;

bool is_system_place(const std::filesystem::path& path) {
  auto part = path.begin();
  if (part == path.end() || *part != "/" || ++part == path.end()) return false;
  if (*part == "proc") return true;
  if (*part != "dev") return false;
  return ++part == path.end() || *part != "shm";
}

// `path` with the folder it is in resolved, where that folder is there:
// a link on the way to the folder leads the name elsewhere.
std::filesystem::path with_folder_resolved(FileSystem& files, const std::filesystem::path& path) {
  std::filesystem::path folder;
  if (!path.has_parent_path() || files.resolve(path.parent_path(), folder) != 0) return path;
  return folder / path.filename();
}

}  // namespace

std::optional<std::filesystem::path> system_place_on_the_way(FileSystem& files, const std::filesystem::path& path) {
  std::optional<std::filesystem::path> at = full_path(files, path);
  for (int link = 0; at && link <= kMostLinks; ++link) {
    if (is_system_place(*at)) return at;
    const std::filesystem::path place = with_folder_resolved(files, *at);
    if (is_system_place(place)) return place;
    struct stat status {};
    std::filesystem::path target;
    if (files.link_status(place, status) != 0 || !S_ISLNK(status.st_mode) || files.read_link(place, target) != 0)
      return std::nullopt;
    at = (place.parent_path() / target).lexically_normal();
  }
  return std::nullopt;
}

}  // namespace kelvane
