// Telling the files of a run by device and inode.
#include "file_identity.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <utility>

#include "parameter_path.h"
#include "printable_text.h"

namespace kelvane {
namespace {

std::optional<FileIdentity> identity_of_path(FileSystem& files, const std::filesystem::path& path,
                                             bool follow_symlinks) {
  struct stat status {};
  const int failed = follow_symlinks ? files.status(path, status) : files.link_status(path, status);
  if (failed != 0) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

// A name in a folder, told by the folder's identity, so that "./s.par" and
// "s.par" are one place whether or not a file is there yet.
struct PlaceInFolder {
  FileIdentity folder;
  std::string name;
  auto operator<=>(const PlaceInFolder&) const = default;
};

std::optional<PlaceInFolder> place_of(FileSystem& files, const std::filesystem::path& path) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  const auto folder_identity = identity_of_path(files, folder, true);
  if (!folder_identity || !path.has_filename()) return std::nullopt;
  return PlaceInFolder{*folder_identity, path.filename().string()};
}

void sort_by_line_and_item(std::vector<FileRow>& rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const FileRow& a, const FileRow& b) {
    return a.line != b.line ? a.line < b.line : a.item < b.item;
  });
}

}  // namespace

std::optional<FileIdentity> identity_of(FileSystem& files, const std::string& fname, bool follow_symlinks) {
  if (fname.empty()) return std::nullopt;
  return identity_of_path(files, parameter_file_path(fname), follow_symlinks);
}

bool replaces_link(const std::string& fname, bool follow_symlinks, FileSystem& files) {
  struct stat status {};
  return !follow_symlinks && !fname.empty() && files.link_status(parameter_file_path(fname), status) == 0 &&
         S_ISLNK(status.st_mode);
}

void merge_names_of_one_file(RunRows& run, bool follow_symlinks, FileSystem& files) {
  std::map<FileIdentity, std::size_t> kept_files;  // identity -> its place in `kept`
  std::vector<FileRows> kept;
  RowSet kept_names{run.names.columns, {}};
  for (std::size_t i = 0; i < run.files.size(); ++i) {
    FileRows& file = run.files[i];
    const std::optional<FileIdentity> identity = identity_of(files, file.fname, follow_symlinks);
    const auto first = identity ? kept_files.find(*identity) : kept_files.end();
    if (first == kept_files.end()) {
      if (identity) kept_files.emplace(*identity, kept.size());
      kept.push_back(std::move(file));
      if (i < run.names.rows.size()) kept_names.rows.push_back(std::move(run.names.rows[i]));
      continue;
    }
    // The rows of both names go into one turn, so that the backup is the file
    // as it was before any of them.
    std::vector<FileRow>& rows = kept[first->second].rows;
    rows.insert(rows.end(), file.rows.begin(), file.rows.end());
    sort_by_line_and_item(rows);
  }
  run.files = std::move(kept);
  run.names = std::move(kept_names);
}

void mark_names_of_other_files(std::vector<FileRows>& files, const std::filesystem::path& table_file,
                               bool follow_symlinks, FileSystem& file_system) {
  // Each file's backup, by the place its name takes (which holds before the
  // backup exists) and by the file already there.
  std::map<PlaceInFolder, std::size_t> backup_places;
  std::map<FileIdentity, std::size_t> backups_there;
  for (std::size_t j = 0; j < files.size(); ++j) {
    if (files[j].fname.empty()) continue;
    const std::filesystem::path backup = backup_file_path(files[j].fname);
    if (const auto place = place_of(file_system, backup)) backup_places.emplace(*place, j);
    if (const auto there = identity_of_path(file_system, backup, false)) backups_there.emplace(*there, j);
  }
  const std::optional<FileIdentity> table =
      table_file.empty() ? std::nullopt : identity_of_path(file_system, table_file, true);
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i].fname.empty()) continue;
    const std::filesystem::path path = parameter_file_path(files[i].fname);
    const std::optional<FileIdentity> identity = identity_of_path(file_system, path, follow_symlinks);
    if (table && identity == table) {
      files[i].problem = "is the change table's own file";
      continue;
    }
    std::optional<std::size_t> owner;
    if (const auto place = place_of(file_system, path); place && backup_places.contains(*place)) owner = backup_places[*place];
    else if (identity && backups_there.contains(*identity)) owner = backups_there[*identity];
    if (owner && *owner != i)
      files[i].problem = "is the backup of \"" + escape_control_bytes(files[*owner].fname) +
                         "\", another file of this run";
  }
}

}  // namespace kelvane
