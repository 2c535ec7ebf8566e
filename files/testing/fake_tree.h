// For tests: the tree of folders, files and symbolic links beneath the
// fault-injecting file system. Entries are kept per folder, as a disk keeps
// them, so that renaming a folder takes its content along and a folder
// flush makes exactly that folder's entries survive a power loss.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kelvane::testing {

// What survives a power loss besides what was flushed.
struct PowerLoss {
  // Data written to files but not flushed (it may have reached the disk).
  bool keep_unflushed_data = false;
  // Names whose unflushed folder entry (a rename, a creation, a removal)
  // reached the disk anyway.
  std::set<std::filesystem::path> keep_unflushed_entries;
};

struct FakeNode {
  enum class Kind { kFile, kFolder, kLink };
  Kind kind = Kind::kFile;
  ino_t number = 0;
  mode_t mode = 0644;
  std::string data;                // a file's content
  std::string flushed;             // the part of it on disk
  std::filesystem::path target;    // a link's
  struct timespec accessed {};
  struct timespec modified {};
};
using NodePtr = std::shared_ptr<FakeNode>;

// Where a path leads: the folder that holds its last name, the name, and
// the node there (none where the name is free). The root is its own folder,
// with an empty name.
struct Place {
  NodePtr folder;
  std::filesystem::path folder_path;  // absolute, links resolved
  std::string name;
  NodePtr node;

  std::filesystem::path path() const { return name.empty() ? folder_path : folder_path / name; }
};

class FakeTree {
 public:
  FakeTree();

  NodePtr new_node(FakeNode::Kind kind, mode_t mode);
  // 0, or ENOENT, ENOTDIR or ELOOP for a path that leads nowhere. Relative
  // paths start at the current folder; `follow` follows a link in the last
  // place too.
  int find(const std::filesystem::path& path, bool follow, Place& out) const;
  // The node a path leads to, links followed; none where it leads nowhere.
  NodePtr node_at(const std::filesystem::path& path) const;

  void enter(const Place& place, const NodePtr& node);
  void erase(const Place& place);
  // A folder's entries, by name.
  std::vector<std::pair<std::string, NodePtr>> entries_of(const FakeNode& folder) const;
  nlink_t names_of(const FakeNode& node) const;

  // The folder's entries as they are now survive a power loss.
  void flush_folder(const FakeNode& folder);
  // Setting up: everything as if flushed long ago.
  void flush_everything();
  // The power is back: the entries and data as the disk kept them.
  void restore_power(const PowerLoss& loss);

  const NodePtr& current() const { return current_; }
  void set_current(NodePtr folder) { current_ = std::move(folder); }
  // The path of a folder in the tree; none where it is in no folder.
  std::optional<std::filesystem::path> path_of(const NodePtr& folder) const;

 private:
  using Key = std::pair<ino_t, std::string>;
  using Entries = std::map<Key, NodePtr>;

  int find_from_root(const std::filesystem::path& full, bool follow, Place& out, int depth) const;

  ino_t next_number_ = 1;  // before the root, which takes the first number
  Entries entries_;
  Entries flushed_;
  NodePtr root_;
  NodePtr current_;
};

}  // namespace kelvane::testing
