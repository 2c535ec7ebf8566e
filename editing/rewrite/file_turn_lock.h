// One file's turn in a run: while a run backs up and rewrites a parameter
// file, no other run works on that file.
#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string_view>

#include "file_system.h"
#include "rewrite_waits.h"

namespace kelvane {

// Holds an exclusive lock for the turn of the parameter file `fname`, from
// construction until it goes; waits through `waits.wait_for_other_run`
// while another run (another process, or another thread) has the turn.
//
// The lock is on the folder that holds the file, not on the file: every
// rewrite renames a new file over the name, so a lock on the file would stay
// on the old one while the next run locked the new one. The folder is never
// replaced, and no lock file is left behind. Runs on other files of the same
// folder wait for each other's turns too, which costs time, never a change.
// A file whose folder does not exist takes no lock: its rewrite reports it.
// Once the lock is held, the new files that a killed run left in the
// folder (names of the forms the backup and the rewrite make) are removed.
// The folders of one run whose leftovers have been removed: a folder of
// thousands of files is listed once per run, not once per file. Leftovers
// that a run killed meanwhile leaves stay until a later run: they take space
// and harm nothing, as their names are the tool's own.
class LeftoverSweep {
 public:
  // True the first time a folder is asked about.
  bool first_look(const std::filesystem::path& folder) { return folders_.insert(folder).second; }

 private:
  std::set<std::filesystem::path> folders_;
};

class FileTurnLock {
 public:
  // Leftovers removed at every turn.
  FileTurnLock(std::string_view fname, RewriteWaits& waits, FileSystem& files);
  // Leftovers removed at the first turn in each folder of `sweep`.
  FileTurnLock(std::string_view fname, RewriteWaits& waits, FileSystem& files, LeftoverSweep& sweep);
  FileTurnLock(const FileTurnLock&) = delete;
  FileTurnLock& operator=(const FileTurnLock&) = delete;

  bool held() const { return lock_ != nullptr; }

 private:
  std::unique_ptr<HeldLock> lock_;
  LeftoverSweep own_sweep_;  // of a lock without a run's
};

}  // namespace kelvane
