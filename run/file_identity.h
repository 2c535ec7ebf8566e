// One file under several names. The names of a run are compared by the file
// they name (device and inode), so that a file has one turn and one backup
// however the table spells it ("s.par", "./s.par", a path through a linked
// folder), and so that no name of the run is another's backup or the table.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "file_system.h"
#include "run_rows.h"

namespace kelvane {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

// The file `fname` names; nothing where it names none. A name that is a
// symbolic link is the link itself, since the rewrite replaces such a link
// by a file of its own, unless `follow_symlinks`: then the file it names.
std::optional<FileIdentity> identity_of(FileSystem& files, const std::string& fname, bool follow_symlinks);

// Whether the rewrite of `fname` replaces a symbolic link by a file of its
// own (the link's target left as it is): the per-file line says so.
bool replaces_link(const std::string& fname, bool follow_symlinks, FileSystem& files = system_files());

// Gives the rows of every name of one file to its first name, in order of
// line and item, and drops the later names from the files and the name list.
void merge_names_of_one_file(RunRows& run, bool follow_symlinks, FileSystem& files = system_files());

// Marks the names that must not be rewritten for what else they are: the
// backup of another file of the run, or the change table's own file
// `table_file` (none where empty). The check before changing reports them.
void mark_names_of_other_files(std::vector<FileRows>& files, const std::filesystem::path& table_file,
                               bool follow_symlinks, FileSystem& file_system = system_files());

}  // namespace kelvane
