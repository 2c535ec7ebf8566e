// The rewrite of one parameter file with one item replaced: copy it line by
// line into a temporary file beside it, changing the one line on the way,
// flush that to disk, and after the pacing wait rename it over the file. The
// file is never missing and never half-written, whatever fails.
#include "file_rewrite.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "file_errors.h"
#include "file_system.h"
#include "line_reader.h"
#include "line_update.h"
#include "line_writer.h"
#include "parameter_path.h"
#include "posix_file.h"
#include "temporary_file.h"

namespace kelvane {

namespace {

const std::string kParameterFile = "parameter file";
const std::string kTemporaryFile = "temporary file";

std::filesystem::path temporary_path_for(const std::filesystem::path& path) {
  return path.parent_path() / ("new" + path.filename().string());
}

// The temporary file, with the owner and permission bits of `model`. A
// leftover of that name is removed first rather than written through.
std::unique_ptr<WritableFile> create_temporary(FileSystem& files, TemporaryFile& temporary,
                                               const struct stat& model) {
  const std::filesystem::path& path = temporary.path();
  std::unique_ptr<WritableFile> file;
  const int removed = files.remove(path);
  int error = removed == 0 || removed == ENOENT ? temporary.create(file) : removed;
  if (error) throw_file_error(error, path, "cannot create " + kTemporaryFile);
  // Owner first: it clears set-id bits, and only the rwx bits are copied.
  // Only a privileged process can give a file away; elsewhere it stays ours.
  error = file->set_owner(model.st_uid, model.st_gid);
  if (error != 0 && error != EPERM)
    throw_file_error(error, path, "cannot set the owner of " + kTemporaryFile);
  if ((error = file->set_mode(model.st_mode & 0777)))
    throw_file_error(error, path, "cannot set the permissions of " + kTemporaryFile);
  return file;
}

void rename_over(FileSystem& files, TemporaryFile& temporary, const std::filesystem::path& target) {
  // After a failed rename the new content stays there for the user to recover.
  temporary.renamed();
  const std::filesystem::path& from = temporary.path();
  if (const int error = files.rename(from, target)) {
    throw FileIoError(error, target,
                      "cannot replace parameter file \"" + target.string() + "\" by \"" +
                          from.string() + "\": " + std::system_category().message(error) +
                          "; the new content is kept in \"" + from.string() + "\"");
  }
  // The rename is done; a folder that cannot be flushed cannot undo it.
  (void)files.sync_folder(target.parent_path());
}

struct Change {
  std::int32_t line;
  std::int32_t item;
  std::u16string_view text;
  const charset& set;
};

// Writes the file's lines to `out`, line `change.line` replaced.
void write_changed_copy(LineReader& in, LineWriter& out, const Change& change,
                        const CodePage& code_page, const std::filesystem::path& path) {
  const std::int64_t lines_before = change.line - 1;
  std::string line;
  // Where the file ends before the line, the line is empty: it has no item.
  if (in.copy_lines(lines_before, out) == lines_before) line = in.read_line();
  const std::optional<std::u16string> changed =
      line_update(code_page.decode(line), change.item, change.text, change.set);
  if (!changed) throw MissingItemError(path, change.line, change.item);
  out.write_line(code_page.encode(*changed));
  in.copy_rest(out);
}

}  // namespace

void file_update(std::string_view fn, std::int32_t a_line, std::int32_t a_item,
                 std::u16string_view new_info, charset cset, RewriteWaits& waits,
                 const CodePage& code_page, FileSystem& files) {
  const std::filesystem::path path = rewritten_file_path(fn);
  const Change change{std::max<std::int32_t>(a_line, 1), a_item, new_info, cset};
  TemporaryFile temporary(files, temporary_path_for(path));
  {
    std::unique_ptr<ReadableFile> source = open_for_reading(files, path, kParameterFile);
    const struct stat status = status_of(*source, path);
    LineReader in(std::move(source), path, kParameterFile);
    LineWriter out(create_temporary(files, temporary, status), temporary.path(), kTemporaryFile);
    write_changed_copy(in, out, change, code_page, path);
    out.commit();
  }
  waits.let_events_run();
  waits.wait_pacing_tick();
  rename_over(files, temporary, path);
}

}  // namespace kelvane
