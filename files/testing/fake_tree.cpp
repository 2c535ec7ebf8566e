// The fake file system's tree: entries per folder, links followed by path.
#include "fake_tree.h"

#include <cerrno>

namespace kelvane::testing {
namespace {

// As many links as Linux follows in one path.
constexpr int kMostLinks = 40;

// Leaves out the root and the empty part that a trailing slash gives: "/a/b/" becomes "a", "b",
// and "/" becomes an empty list.
std::vector<std::string> names_in_path(const std::filesystem::path& full) {
  std::vector<std::string> names;
  for (const std::filesystem::path& part : full.relative_path())
    if (!part.empty()) names.push_back(part.string());
  return names;
}

}  // namespace

// Relies on the order of the members in the class: next_number_ is set before root_ asks for a
// number, and root_ before current_ copies it. The root has no entry of its own, so lookups treat
// it apart.
FakeTree::FakeTree() : root_(new_node(FakeNode::Kind::kFolder, 0755)), current_(root_) {}

// Numbers are not given out twice, which matters because entries are keyed by their folder's
// number.
NodePtr FakeTree::new_node(FakeNode::Kind kind, mode_t mode) {
  auto node = std::make_shared<FakeNode>();
  node->kind = kind;
  node->mode = mode;
  node->number = next_number_++;
  return node;
}

int FakeTree::find(const std::filesystem::path& path, bool follow, Place& out) const {
  if (path.empty()) return ENOENT;
  if (path.is_absolute()) return find_from_root(path.lexically_normal(), follow, out, 0);
  // The current folder is held as a node, so its path is worked out afresh and follows a rename.
  // Once it has been removed, relative paths lead nowhere.
  const std::optional<std::filesystem::path> here = path_of(current_);
  if (!here) return ENOENT;
  return find_from_root((*here / path).lexically_normal(), follow, out, 0);
}

// Walks `full` (absolute and lexically normal) from the root. A link
// starts the walk again on its target and the rest of the path.
int FakeTree::find_from_root(const std::filesystem::path& full, bool follow, Place& out,
                             int depth) const {
  // Forty links are followed and the forty-first gives ELOOP, which also ends links that lead to
  // each other.
  if (depth > kMostLinks) return ELOOP;
  const std::vector<std::string> names = names_in_path(full);
  NodePtr folder = root_;
  std::filesystem::path at = "/";
  if (names.empty()) {
    out = {root_, at, "", root_};
    return 0;
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    const bool last = i + 1 == names.size();
    const auto found = entries_.find({folder->number, names[i]});
    const NodePtr node = found == entries_.end() ? nullptr : found->second;
    if (node && node->kind == FakeNode::Kind::kLink && (!last || follow)) {
      // A relative target counts from the folder holding the link: with /a/l leading to ../b, the
      // path /a/l/x starts again as /b/x.
      std::filesystem::path next = node->target.is_absolute() ? node->target : at / node->target;
      for (std::size_t j = i + 1; j < names.size(); ++j) next /= names[j];
      return find_from_root(next.lexically_normal(), follow, out, depth + 1);
    }
    // Must come before the check for a missing node: a free last name is a success with no node,
    // which is the place a new entry can go. Only a name missing earlier in the path is ENOENT.
    if (last) {
      out = {folder, at, names[i], node};
      return 0;
    }
    if (!node) return ENOENT;
    if (node->kind != FakeNode::Kind::kFolder) return ENOTDIR;
    folder = node;
    at /= names[i];
  }
  return ENOENT;
}

NodePtr FakeTree::node_at(const std::filesystem::path& path) const {
  Place place;
  return find(path, true, place) == 0 ? place.node : nullptr;
}

// Replaces an entry already there. Like erase, it leaves flushed_ alone, so the change is lost
// with the power until the folder is flushed.
void FakeTree::enter(const Place& place, const NodePtr& node) {
  entries_[{place.folder->number, place.name}] = node;
}

void FakeTree::erase(const Place& place) { entries_.erase({place.folder->number, place.name}); }

std::vector<std::pair<std::string, NodePtr>> FakeTree::entries_of(const FakeNode& folder) const {
  std::vector<std::pair<std::string, NodePtr>> found;
  // Keys sort by folder number, then name, so the empty name comes before all entries of the
  // folder and they follow in one run.
  for (auto it = entries_.lower_bound({folder.number, ""});
       it != entries_.end() && it->first.first == folder.number; ++it)
    found.emplace_back(it->first.second, it->second);
  return found;
}

nlink_t FakeTree::names_of(const FakeNode& node) const {
  nlink_t count = 0;
  for (const auto& [key, each] : entries_) count += each.get() == &node ? 1 : 0;
  return count;
}

void FakeTree::flush_folder(const FakeNode& folder) {
  const Key first{folder.number, ""};
  // The old entries go first, so that a name removed since the last flush is gone from the disk
  // too.
  flushed_.erase(flushed_.lower_bound(first), flushed_.lower_bound({folder.number + 1, ""}));
  for (const auto& [name, node] : entries_of(folder)) flushed_[{folder.number, name}] = node;
}

void FakeTree::flush_everything() {
  flushed_ = entries_;
  for (const auto& [key, node] : entries_) node->flushed = node->data;
}

void FakeTree::restore_power(const PowerLoss& loss) {
  Entries kept = flushed_;
  // Names are looked up in the tree as it was before the loss, so entries_ must not be replaced
  // until the end. A name that is free there means its removal reached the disk. A rename touches
  // two names: keeping only the new one leaves the file under both.
  for (const std::filesystem::path& name : loss.keep_unflushed_entries) {
    Place place;
    if (find(name, false, place) != 0) continue;
    if (place.node) {
      kept[{place.folder->number, place.name}] = place.node;
    } else {
      kept.erase({place.folder->number, place.name});
    }
  }
  // A file with several names comes up more than once, which does no harm, as its data and flushed
  // content are equal after the first time.
  for (const auto& [key, node] : kept) {
    if (loss.keep_unflushed_data) node->flushed = node->data;
    node->data = node->flushed;
  }
  entries_ = flushed_ = kept;
  current_ = root_;
}

// Climbs from the entry that holds the folder to the entry that holds its parent, and so on. For
// /a/b it finds "b" under the number of "a", then "a" under the root's. If a folder on the way has
// been removed, there is no path.
std::optional<std::filesystem::path> FakeTree::path_of(const NodePtr& folder) const {
  if (folder == root_) return std::filesystem::path("/");
  for (const auto& [key, node] : entries_) {
    if (node != folder) continue;
    for (const auto& [parent_key, parent] : entries_) {
      if (parent->number != key.first) continue;
      const std::optional<std::filesystem::path> above = path_of(parent);
      return above ? std::optional(*above / key.second) : std::nullopt;
    }
    // The root appears in no entry, so the inner loop cannot find it as a parent.
    if (key.first == root_->number) return std::filesystem::path("/") / key.second;
  }
  return std::nullopt;
}

}  // namespace kelvane::testing
