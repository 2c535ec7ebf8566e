// One file under several names. The names of a run are compared by the file
// they name (device and inode), so that a file has one turn and one backup
// however the table spells it ("s.par", "./s.par", a path through a linked
// folder), and so that no name of the run is another's backup or the table;
// the outputs are compared with them the same way.
// Under --from the names are merged before the run folder exists, by the
// name itself: the build makes one file of the folder's own for each name,
// lexically normal, so that two names are one file exactly when they are one
// such name.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "file_system.h"
#include "run_request.h"
#include "run_rows.h"

namespace kelvane {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

// The file `path` leads to, or with `follow_symlinks` false the link
// itself where it is one; nothing where there is none.
std::optional<FileIdentity> identity_of_path(FileSystem& files, const std::filesystem::path& path,
                                             bool follow_symlinks);

// The file `fname` names; nothing where it names none. A name that is a
// symbolic link is the link itself, since the rewrite replaces such a link
// by a file of its own, unless `follow_symlinks`: then the file it names.
std::optional<FileIdentity> identity_of(FileSystem& files, const std::string& fname, bool follow_symlinks);

// Whether the rewrite of `fname` replaces a symbolic link by a file of its
// own (the link's target left as it is): the per-file line says so.
bool replaces_link(const std::string& fname, bool follow_symlinks, FileSystem& files);

// The file of each name of a run's files, in their order, as identity_of
// tells it.
using FileIdentities = std::vector<std::optional<FileIdentity>>;

// Gives the rows of every name of one file to its first name, in order of
// line and item, and drops the later names from the files and the name list.
// In place the files are looked at through `files` (links followed as
// `request` says), and what they are is returned; with a run folder to
// build, the names alone decide, and nothing is returned.
FileIdentities merge_names_of_one_file(RunRows& run, const RunRequest& request, FileSystem& files);

// Marks the names that must not be rewritten for what else they are: the
// backup or the pristine copy of another file of the run, or the change table's own file
// `table_file` (none where empty). The check before changing reports them.
// `known`, where not empty, is the files' identities, as
// merge_names_of_one_file returned them with the same `follow_symlinks`:
// they are not looked at again.
void mark_names_of_other_files(std::vector<FileRows>& files, const std::filesystem::path& table_file,
                               bool follow_symlinks, FileSystem& file_system, const FileIdentities& known = {});

}  // namespace kelvane
