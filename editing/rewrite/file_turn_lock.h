// One file's turn in a run: while a run backs up and rewrites a parameter
// file, no other run works on that file.
#pragma once

#include <filesystem>
#include <memory>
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
class FileTurnLock {
 public:
  FileTurnLock(std::string_view fname, RewriteWaits& waits, FileSystem& files);
  FileTurnLock(const FileTurnLock&) = delete;
  FileTurnLock& operator=(const FileTurnLock&) = delete;

  bool held() const { return lock_ != nullptr; }

 private:
  std::unique_ptr<HeldLock> lock_;
};

}  // namespace kelvane
