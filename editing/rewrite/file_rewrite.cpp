// The rewrite of one parameter file: copy it line by line into a new file
// beside it, changing what the rows ask on the way, and after the pacing
// wait put that in its place with the durable replace. The file is never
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
#include "durable_replace.h"
#include "encoding_guess.h"
#include "edit_errors.h"
#include "file_errors.h"
#include "file_system.h"
#include "item_stream.h"
#include "line_change.h"
#include "line_reader.h"
#include "line_writer.h"
#include "metadata_copy.h"
#include "parameter_path.h"
#include "posix_file.h"
#include "rewrite_checks.h"
#include "wide_text.h"

namespace kelvane {

namespace {

const std::string kParameterFile = "parameter file";
const std::string kNewFile = "new copy of the parameter file";

// Writes the new content into `out` from the parameter file `source`;
// returns `out` with every byte handed to it.
using FillNewFile = std::function<std::unique_ptr<WritableFile>(
    std::unique_ptr<ReadableFile> source, std::unique_ptr<WritableFile> out,
    const std::filesystem::path& path)>;

// The rewrite around its content: the checks, the new file with the
// parameter file's metadata, the waits, and the durable replace.
void rewrite_through(std::string_view fn, RewriteWaits& waits, FileSystem& files, bool follow_symlinks,
                     const FillNewFile& fill) {
  // Without following, the new file goes beside a link and the rename
  // replaces the link; the content and metadata still come from its target.
  const std::filesystem::path path = rewritten_file_path(files, fn, follow_symlinks);
  // Before opening too: opening a FIFO for reading could wait for a writer.
  check_rewritable(path, files);
  std::unique_ptr<ReadableFile> source = open_for_reading(files, path, kParameterFile);
  const struct stat status = status_of(*source, path);
  check_rewritable(files, status, path);
  DurableReplace replace(files, path, kRewritePrefix, kParameterFile);
  std::unique_ptr<WritableFile> out = replace.take_file();
  copy_metadata(files, *source, status, path, *out, path);
  std::unique_ptr<WritableFile> written = fill(std::move(source), std::move(out), path);
  waits.let_events_run();
  waits.wait_pacing_tick();
  replace.finish_writing(std::move(written));
  // The backup last, once nothing but the rename can fail: a backup that is
  // the file under a second name then leaves no file sharing its content
  // with its backup after a failed flush.
  waits.before_replacing();
  replace.put_in_place();
}

// Writes the changed line; false when it lacks the item.
bool copy_changed_line(LineReader& in, LineWriter& out, const LineChange& change, bool keep_columns,
                       const ItemBytes& item_bytes, const TextEncoding& encoding,
                       const std::filesystem::path& path) {
  if (!keep_columns) {
    const ItemReplacements replacement{{change.item, change.text}};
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
void write_changed_copy(LineReader& in, LineWriter& out, const LineChange& change, const charset& set,
                        const CodePage& code_page, const RewriteOptions& options,
                        const std::filesystem::path& path) {
  check_row_text(path, change.line, change.item, change.text);  // a row never adds lines
  const TextEncoding encoding =
      choose_encoding(options.encoding, holds_non_ascii(change.text), in, code_page);
  const std::int64_t lines_before = change.line - 1;
  // Where the file ends before the line, the line is empty: it has no item.
  const bool line_exists = in.copy_lines(lines_before, out) == lines_before;
  if (change.item < 1 || !line_exists ||
      !copy_changed_line(in, out, change, options.keep_columns, ItemBytes(set, code_page), encoding, path))
    throw MissingItemError(path, change.line, change.item);
  in.copy_rest(out);
}

}  // namespace

void file_update(FileSystem& files, std::string_view fn, std::int32_t a_line, std::int32_t a_item,
                 std::u16string_view new_info, charset cset, RewriteWaits& waits,
                 const CodePage& code_page, const RewriteOptions& options) {
  const LineChange change{std::max<std::int32_t>(a_line, 1), a_item, std::u16string(new_info)};
  rewrite_file(
      files, fn, waits,
      [&](LineReader& in, LineWriter& out, const std::filesystem::path& path) {
        write_changed_copy(in, out, change, cset, code_page, options, path);
      },
      options);
}

void rewrite_file(FileSystem& files, std::string_view fn, RewriteWaits& waits, const WriteCopy& write_copy,
                  const RewriteOptions& options) {
  rewrite_through(fn, waits, files, options.follow_symlinks,
                  [&](std::unique_ptr<ReadableFile> source, std::unique_ptr<WritableFile> out,
                      const std::filesystem::path& path) {
                    LineReader in(std::move(source), path, kParameterFile);
                    refuse_wide_text(in);
                    LineWriter writer(std::move(out), path, kNewFile);
                    writer.set_writes_crlf(options.line_ends == LineEndChoice::kCrLf);
                    write_copy(in, writer, path);
                    return writer.finish();
                  });
}

void rewrite_with_content(std::string_view fn, RewriteWaits& waits, ReadableFile& content,
                          const std::filesystem::path& content_path, FileSystem& files) {
  // A restore puts the content where the name leads, as the backup was taken.
  rewrite_through(fn, waits, files, true,
                  [&](std::unique_ptr<ReadableFile>, std::unique_ptr<WritableFile> out,
                      const std::filesystem::path& path) {
                    copy_all(files, content, content_path, *out, path);
                    return out;
                  });
}

}  // namespace kelvane
