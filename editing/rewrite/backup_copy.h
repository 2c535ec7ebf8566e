// The ".bak" copy made of a parameter file before its first change in a run.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "file_system.h"

namespace kelvane {

class DurableReplace;

// A backup whose bytes are copied but not yet durable: the disk writes them
// back while the file's first rewrite is planned and written, and `finish`
// makes them durable and puts them in place before that rewrite replaces
// the file. So the backup costs about one copy's write-back, not a wait of
// its own, and the order that makes it worth having is kept.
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
  // The same where another failure is already being told: the file is
  // unchanged, and a backup that fails here adds nothing to that.
  void finish_quietly() noexcept;

 private:
  friend PendingBackup start_file_copy(std::string_view fname, const std::filesystem::path& target,
                                       std::string_view what, FileSystem& files);

  std::unique_ptr<DurableReplace> replace_;
  std::unique_ptr<WritableFile> copy_;
  std::filesystem::path source_;
  std::filesystem::path target_;
  std::string what_;  // "backup copy", as messages name it
};

// Copies the file to its name with ".bak" behind it through the durable
// replace, which keeps an older backup whole until the new one is (a link
// of that name is replaced, never written through), and starts the copy's
// write-back; `finish` completes it. The bytes are copied inside the kernel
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
