// The one way the tool puts new content under a file's name: a new file
// beside it, written, flushed to disk, closed, renamed over the name in one
// step, and the folder flushed, so that a failure or a power loss at any
// moment leaves either the old file or the whole new one.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "file_system.h"

namespace kelvane {

// The forms of the tool's temporary names: one of these prefixes and six
// letters or digits. A rewrite or a restore makes ".kvnew" names and a
// backup ".kvbak" names, both only while it holds the folder's turn lock;
// a report, which takes no lock, makes ".kvrep" names.
inline constexpr std::string_view kRewritePrefix = ".kvnew";
inline constexpr std::string_view kBackupPrefix = ".kvbak";
inline constexpr std::string_view kReportPrefix = ".kvrep";
inline constexpr std::size_t kTemporarySuffixLength = 6;

// True for a name of the form `prefix` + six letters or digits.
bool is_temporary_name(std::string_view name, std::string_view prefix);
// Six random letters or digits, for a temporary name.
std::string temporary_suffix();

class DurableReplace {
 public:
  // Creates the file that will replace `target`, in the target's folder and
  // readable and writable by its owner only until the caller says otherwise:
  // without a name (O_TMPFILE) where the file system allows, else
  // exclusively under `prefix` + six random letters, so that no file already
  // there is ever touched. `what` names the target in messages ("change
  // report"). Throws FileIoError.
  DurableReplace(FileSystem& files, std::filesystem::path target, std::string_view prefix,
                 std::string what);
  DurableReplace(const DurableReplace&) = delete;
  DurableReplace& operator=(const DurableReplace&) = delete;
  // A new file not yet in place is removed: the target stays as it was.
  ~DurableReplace();

  // The new file, to write and give its metadata; handed back to
  // finish_writing. Once only.
  std::unique_ptr<WritableFile> take_file();
  // Flushes the new file to disk and closes it.
  void finish_writing(std::unique_ptr<WritableFile> file);
  // Gives the new file its temporary name where it has none yet, renames it
  // over the target (a link there is replaced, not followed), and flushes
  // the folder. A folder that cannot be flushed at all (EINVAL) is no error.
  void put_in_place();
  // finish_writing, then put_in_place.
  void commit(std::unique_ptr<WritableFile> file);

 private:
  void create();
  std::filesystem::path random_name() const;
  void name_unnamed_file();
  [[noreturn]] void fail(int code, std::string_view doing) const;

  FileSystem& files_;
  std::filesystem::path target_;
  std::filesystem::path folder_;
  std::string prefix_;
  std::string what_;
  std::unique_ptr<WritableFile> file_;
  std::unique_ptr<WritableFile> unnamed_;  // flushed, kept open until it has a name
  std::optional<std::filesystem::path> temporary_;  // the name, while there is one to remove
};

// Copies what is left of `from` to the end of `to`: inside the kernel where
// the file systems allow (sharing blocks where they offer it), through a
// buffer elsewhere. Throws FileIoError naming `from_path` for a failed read
// and `to_path` for the rest.
void copy_all(FileSystem& files, ReadableFile& from, const std::filesystem::path& from_path,
              WritableFile& to, const std::filesystem::path& to_path);

// Copies the whole of `from`, read from its start, into the empty `to`:
// sharing the blocks (a reflink) where the file systems can, else as
// copy_all does. Throws FileIoError as copy_all does.
void clone_or_copy(FileSystem& files, ReadableFile& from, const std::filesystem::path& from_path,
                   WritableFile& to, const std::filesystem::path& to_path);

}  // namespace kelvane
