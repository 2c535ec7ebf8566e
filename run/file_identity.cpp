// Telling the files of a run by device and inode.
#include "file_identity.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <type_traits>
#include <utility>

#include "parameter_path.h"
#include "printable_text.h"

namespace kelvane {
namespace {

// A name in a folder, told by the folder's identity, so that "./s.par" and
// "s.par" are one place whether or not a file is there yet.
struct PlaceInFolder {
  FileIdentity folder;
  std::string name;
  auto operator<=>(const PlaceInFolder&) const = default;
};

// The places of names, each folder looked at once: a run's files mostly
// share one.
class Places {
 public:
  explicit Places(FileSystem& files) : files_(files) {}

  std::optional<PlaceInFolder> place_of(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    auto known = folders_.find(folder);
    if (known == folders_.end()) known = folders_.emplace(folder, identity_of_path(files_, folder, true)).first;
    if (!known->second || !path.has_filename()) return std::nullopt;
    return PlaceInFolder{*known->second, path.filename().string()};
  }

 private:
  FileSystem& files_;
  std::map<std::filesystem::path, std::optional<FileIdentity>> folders_;
};

void sort_by_line_and_item(std::vector<ChangeRow>& rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const ChangeRow& a, const ChangeRow& b) {
    return a.line != b.line ? a.line < b.line : a.item < b.item;
  });
}

// Keeps the first name of each file, `key_of` telling the file a name
// stands for (none where it is not known: such a name stays as it is).
// Returns the keys of the names kept.
template <typename KeyOf>
auto merge_by(RunRows& run, KeyOf key_of) {
  using Key = typename std::invoke_result_t<KeyOf, const std::string&>::value_type;
  std::map<Key, std::size_t> kept_files;  // key -> its place in `kept`
  std::vector<FileRows> kept;
  std::vector<std::optional<Key>> kept_keys;
  RowSet kept_names{run.names.columns, {}};
  for (std::size_t i = 0; i < run.files.size(); ++i) {
    FileRows& file = run.files[i];
    const std::optional<Key> key = key_of(file.fname);
    const auto first = key ? kept_files.find(*key) : kept_files.end();
    if (first == kept_files.end()) {
      if (key) kept_files.emplace(*key, kept.size());
      kept.push_back(std::move(file));
      kept_keys.push_back(key);
      if (i < run.names.rows.size()) kept_names.rows.push_back(std::move(run.names.rows[i]));
      continue;
    }
    // The rows of both names go into one turn, so that the backup is the file
    // as it was before any of them.
    std::vector<ChangeRow>& rows = kept[first->second].rows;
    rows.insert(rows.end(), file.rows.begin(), file.rows.end());
    sort_by_line_and_item(rows);
  }
  run.files = std::move(kept);
  run.names = std::move(kept_names);
  return kept_keys;
}

std::optional<std::filesystem::path> name_in_run_folder(const std::string& fname) {
  if (fname.empty()) return std::nullopt;
  return parameter_file_path(fname).lexically_normal();
}

}  // namespace

std::optional<FileIdentity> identity_of_path(FileSystem& files, const std::filesystem::path& path,
                                             bool follow_symlinks) {
  struct stat status {};
  const int failed = follow_symlinks ? files.status(path, status) : files.link_status(path, status);
  if (failed != 0) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

std::optional<FileIdentity> identity_of(FileSystem& files, const std::string& fname, bool follow_symlinks) {
  if (fname.empty()) return std::nullopt;
  return identity_of_path(files, parameter_file_path(fname), follow_symlinks);
}

bool replaces_link(const std::string& fname, bool follow_symlinks, FileSystem& files) {
  struct stat status {};
  return !follow_symlinks && !fname.empty() && files.link_status(parameter_file_path(fname), status) == 0 &&
         S_ISLNK(status.st_mode);
}

FileIdentities merge_names_of_one_file(RunRows& run, const RunRequest& request, FileSystem& files) {
  // The run folder is not there yet, nor are its files under these names.
  if (!request.template_folder.empty()) {
    merge_by(run, name_in_run_folder);
    return {};
  }
  const bool follow_symlinks = request.rewrite.follow_symlinks;
  return merge_by(run, [&](const std::string& fname) { return identity_of(files, fname, follow_symlinks); });
}

void mark_names_of_other_files(std::vector<FileRows>& files, const std::filesystem::path& table_file,
                               bool follow_symlinks, FileSystem& file_system, const FileIdentities& known) {
  // Each file's backup and pristine copy, by the place its name takes (which
  // holds before the copy exists) and by the file already there.
  struct Copy {
    std::size_t owner;
    const char* what;
  };
  std::map<PlaceInFolder, Copy> copy_places;
  std::map<FileIdentity, Copy> copies_there;
  Places places(file_system);
  for (std::size_t j = 0; j < files.size(); ++j) {
    if (files[j].fname.empty()) continue;
    for (const auto& [copy, what] : {std::pair{backup_file_path(files[j].fname), "backup"},
                                     std::pair{pristine_file_path(files[j].fname), "pristine copy"}}) {
      if (const auto place = places.place_of(copy)) copy_places.emplace(*place, Copy{j, what});
      if (const auto there = identity_of_path(file_system, copy, false)) copies_there.emplace(*there, Copy{j, what});
    }
  }
  const std::optional<FileIdentity> table =
      table_file.empty() ? std::nullopt : identity_of_path(file_system, table_file, true);
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i].fname.empty()) continue;
    const std::filesystem::path path = parameter_file_path(files[i].fname);
    const std::optional<FileIdentity> identity =
        known.empty() ? identity_of_path(file_system, path, follow_symlinks) : known.at(i);
    if (table && identity == table) {
      files[i].problem = "is the change table's own file";
      continue;
    }
    std::optional<Copy> owner;
    if (const auto place = places.place_of(path); place && copy_places.contains(*place)) owner = copy_places.at(*place);
    else if (identity && copies_there.contains(*identity)) owner = copies_there.at(*identity);
    if (owner && owner->owner != i)
      files[i].problem = "is the " + std::string(owner->what) + " of \"" + escape_control_bytes(files[owner->owner].fname) +
                         "\", another file of this run";
  }
}

}  // namespace kelvane
