// The rewrite of one parameter file: copy it line by line into a temporary
// file beside it, changing what the rows ask on the way, flush that to disk,
// and after the pacing wait rename it over the file. The file is never
// missing and never half-written, whatever fails.
#include "file_rewrite.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "column_copy.h"
#include "control_text.h"
#include "encoding_guess.h"
#include "file_errors.h"
#include "file_system.h"
#include "item_stream.h"
#include "line_reader.h"
#include "line_writer.h"
#include "metadata_copy.h"
#include "parameter_path.h"
#include "posix_file.h"
#include "rewrite_checks.h"
#include "temporary_file.h"

namespace kelvane {

namespace {

const std::string kParameterFile = "parameter file";
const std::string kTemporaryFile = "temporary file";

std::filesystem::path temporary_path_for(const std::filesystem::path& path) {
  return path.parent_path() / ("new" + path.filename().string());
}

// Gives the new file what the parameter file keeps besides its content. On
// real files that is owner, mode, ACLs and extended attributes; a file system
// without descriptors (the tests' fake) has owner and mode alone.
void give_metadata(WritableFile& file, const std::filesystem::path& path, int source_handle,
                   const struct stat& model, const std::filesystem::path& source_path) {
  if (source_handle >= 0 && file.native_handle() >= 0) {
    copy_metadata(source_handle, model, source_path, file.native_handle(), path);
    return;
  }
  // Owner first: it clears set-id bits, and only the rwx bits are copied.
  // Only a privileged process can give a file away; elsewhere it stays ours.
  int error = file.set_owner(model.st_uid, model.st_gid);
  if (error != 0 && error != EPERM)
    throw_file_error(error, path, "cannot set the owner of " + kTemporaryFile);
  if ((error = file.set_mode(model.st_mode & 0777)))
    throw_file_error(error, path, "cannot set the permissions of " + kTemporaryFile);
}

// The temporary file, with the metadata of the parameter file. A leftover of
// that name is removed first rather than written through.
std::unique_ptr<WritableFile> create_temporary(FileSystem& files, TemporaryFile& temporary,
                                               int source_handle, const struct stat& model,
                                               const std::filesystem::path& source_path) {
  const std::filesystem::path& path = temporary.path();
  std::unique_ptr<WritableFile> file;
  const int removed = files.remove(path);
  const int error = removed == 0 || removed == ENOENT ? temporary.create(file) : removed;
  if (error) throw_file_error(error, path, "cannot create " + kTemporaryFile);
  give_metadata(*file, path, source_handle, model, source_path);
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
  bool keep_columns;
};

// Writes the changed line; false when it lacks the item.
bool copy_changed_line(LineReader& in, LineWriter& out, const Change& change,
                       const ItemBytes& item_bytes, const TextEncoding& encoding,
                       const std::filesystem::path& path) {
  if (!change.keep_columns) {
    const ItemReplacements replacement{{change.item, std::u16string(change.text)}};
    return copy_edited_line(in, out, replacement, item_bytes, encoding);
  }
  const KeptColumnsCopy copy =
      copy_line_keeping_columns(in, out, change.item, change.text, item_bytes, encoding);
  if (copy.found && !copy.fit.fits)
    throw NoRoomError(path, change.line, change.item, change.text, copy.fit.room);
  return copy.found;
}

// Writes the file's lines to `out`, line `change.line` replaced. The line is
// edited as it streams past, so its length does not matter.
void write_changed_copy(LineReader& in, LineWriter& out, const Change& change,
                        const CodePage& code_page, const RewriteOptions& options,
                        const std::filesystem::path& path) {
  check_row_text(path, change.line, change.item, change.text);  // a row never adds lines
  const TextEncoding encoding =
      choose_encoding(options.encoding, holds_non_ascii(change.text), in, code_page);
  const std::int64_t lines_before = change.line - 1;
  // Where the file ends before the line, the line is empty: it has no item.
  const bool line_exists = in.copy_lines(lines_before, out) == lines_before;
  if (change.item < 1 || !line_exists ||
      !copy_changed_line(in, out, change, ItemBytes(change.set, code_page), encoding, path))
    throw MissingItemError(path, change.line, change.item);
  in.copy_rest(out);
}

}  // namespace

void file_update(std::string_view fn, std::int32_t a_line, std::int32_t a_item,
                 std::u16string_view new_info, charset cset, RewriteWaits& waits,
                 const CodePage& code_page, const RewriteOptions& options, FileSystem& files) {
  const Change change{std::max<std::int32_t>(a_line, 1), a_item, new_info, cset,
                      options.keep_columns};
  rewrite_file(
      fn, waits,
      [&](LineReader& in, LineWriter& out, const std::filesystem::path& path) {
        write_changed_copy(in, out, change, code_page, options, path);
      },
      options, files);
}

LineEnd line_end_for(LineReader& in, const RewriteOptions& options) {
  return options.line_ends == LineEndChoice::kCrLf ? LineEnd::kCrLf : in.first_line_break();
}

void rewrite_file(std::string_view fn, RewriteWaits& waits, const WriteCopy& write_copy,
                  const RewriteOptions& options, FileSystem& files) {
  // Without following, the temporary file goes beside a link and the rename
  // replaces the link; the content and metadata still come from its target.
  const std::filesystem::path path = rewritten_file_path(fn, options.follow_symlinks);
  TemporaryFile temporary(files, temporary_path_for(path));
  {
    // Before opening too: opening a FIFO for reading could wait for a writer.
    check_rewritable(path);
    std::unique_ptr<ReadableFile> source = open_for_reading(files, path, kParameterFile);
    const struct stat status = status_of(*source, path);
    check_rewritable(status, path);
    const int source_handle = source->native_handle();
    LineReader in(std::move(source), path, kParameterFile);
    LineWriter out(create_temporary(files, temporary, source_handle, status, path),
                   temporary.path(), kTemporaryFile);
    out.set_line_end(line_end_for(in, options));
    write_copy(in, out, path);
    out.commit();
  }
  waits.let_events_run();
  waits.wait_pacing_tick();
  rename_over(files, temporary, path);
}

}  // namespace kelvane
