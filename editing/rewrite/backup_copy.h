// The ".bak" copy made of a parameter file before its first change in a run.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "file_system.h"

namespace kelvane {

class DurableReplace;

// A backup not yet in place. Where the file system gives files second
// names, it is the file itself under its ".bak" name, given just before the
// first rewrite replaces the file: no byte is copied, and the file keeps no
// second name that an edit in place would reach through. Elsewhere its
// bytes are copied but not yet durable: the disk writes them back while the
// file's first rewrite is planned and written, and they are made durable
// and put in place before that rewrite replaces the file. Either way the
// backup is on disk before the file changes.
class PendingBackup {
 public:
  PendingBackup();  // none due
  PendingBackup(PendingBackup&&) noexcept;
  PendingBackup& operator=(PendingBackup&&) noexcept;
  PendingBackup(const PendingBackup&) = delete;
  PendingBackup& operator=(const PendingBackup&) = delete;
  // An unfinished backup is dropped: the older backup stays as it was.
  ~PendingBackup();

  // Flushes the copy and renames it over the ".bak", the folder flushed;
  // afterwards (and where none is due) does nothing. Throws FileIoError
  // naming the file and what failed, with the older backup as it was; the
  // backup is dropped then.
  void finish();
  // The same just before the file is replaced: the backup is the file under
  // a second name where the file system allows, made durable (its data
  // flushed first where it is not on disk yet).
  void finish_before_replacing();
  // The same where another failure is already being told: the file is
  // unchanged, and a backup that fails here adds nothing to that.
  void finish_quietly() noexcept;

 private:
  friend PendingBackup start_file_copy(std::string_view fname, const std::filesystem::path& target,
                                       std::string_view what, FileSystem& files);
  friend PendingBackup start_backup_copy(std::string_view fname, FileSystem& files);

  FileSystem* link_in_ = nullptr;  // where the backup is still to be linked
  struct stat status_ {};          // of the file to link
  std::string fname_;

  std::unique_ptr<DurableReplace> replace_;
  std::unique_ptr<WritableFile> copy_;
  std::filesystem::path source_;
  std::filesystem::path target_;
  std::string what_;  // "backup copy", as messages name it
};

// The backup of the file under its name with ".bak" behind it: a second
// name of the file where it is a regular file with no names of others and
// the file system allows, given by `finish_before_replacing` (`finish`, for
// a file the run leaves unchanged, copies it instead); else a copy through
// the durable replace, which keeps an older backup whole until the new one
// is (a link of that name is replaced, never written through), with its
// write-back started. The bytes are copied inside the kernel
// where the file system allows. A file that does not exist is skipped (none
// is due): its rewrite reports it. Any failure throws FileIoError naming the
// file and what failed, with the older backup as it was and no file changed.
PendingBackup start_backup_copy(std::string_view fname, FileSystem& files);

// The same copy to `target`, named `what` ("backup copy") in messages.
PendingBackup start_file_copy(std::string_view fname, const std::filesystem::path& target,
                              std::string_view what, FileSystem& files);

// The backup made and finished at once.
void make_backup_copy(std::string_view fname, FileSystem& files);

// The pristine copy that computed rows read their base from, made and
// finished at once where none is there (an existing one is never replaced:
// it is the only record of the numbers before the first computed run).
void make_pristine_copy(std::string_view fname, FileSystem& files);

}  // namespace kelvane
