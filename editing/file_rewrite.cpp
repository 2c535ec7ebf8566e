// The rewrite of one parameter file with one item replaced: copy it line by
// line into a temporary file beside it, changing the one line on the way,
// flush that to disk, and after the pacing wait rename it over the file. The
// file is never missing and never half-written, whatever fails.
#include "file_rewrite.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <utility>

#include "encoding_guess.h"
#include "file_errors.h"
#include "item_stream.h"
#include "line_reader.h"
#include "line_writer.h"
#include "metadata_copy.h"
#include "parameter_path.h"
#include "posix_file.h"
#include "rewrite_checks.h"

namespace kelvane {

namespace {

const std::string kParameterFile = "parameter file";
const std::string kTemporaryFile = "temporary file";

// A link is kept as a link: the file it points to is the one rewritten, and
// its temporary file goes beside that file.
std::filesystem::path follow_link(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(path, error)) return path;
  std::filesystem::path target = std::filesystem::canonical(path, error);
  return error ? path : target;
}

std::filesystem::path temporary_path_for(const std::filesystem::path& path) {
  return path.parent_path() / ("new" + path.filename().string());
}

// The temporary file: removed when the rewrite ends without renaming it.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (exists_) remove_quietly(path_);
  }

  const std::filesystem::path& path() const { return path_; }

  UniqueFd create(int model_fd, const struct stat& model, const std::filesystem::path& model_path) {
    UniqueFd fd = create_for_writing(path_, kTemporaryFile);
    exists_ = true;
    copy_metadata(model_fd, model, model_path, fd.get(), path_);
    return fd;
  }

  void rename_over(const std::filesystem::path& target) {
    // After a failed rename the new content stays here for the user to recover.
    exists_ = false;
    if (const int error = rename_file(path_, target)) {
      throw FileIoError(error, target,
                        "cannot replace parameter file \"" + target.string() + "\" by \"" +
                            path_.string() + "\": " + std::system_category().message(error) +
                            "; the new content is kept in \"" + path_.string() + "\"");
    }
    sync_folder_quietly(target.parent_path());
  }

 private:
  std::filesystem::path path_;
  bool exists_ = false;
};

struct Change {
  std::int32_t line;
  std::int32_t item;
  std::u16string_view text;
  const charset& set;
};

// Writes the file's lines to `out`, line `change.line` replaced. The line is
// edited as it streams past, so its length does not matter.
void write_changed_copy(LineReader& in, LineWriter& out, const Change& change,
                        const CodePage& code_page, const RewriteOptions& options,
                        const std::filesystem::path& path) {
  const TextEncoding encoding =
      choose_encoding(options.encoding, holds_non_ascii(change.text), in, code_page);
  const std::int64_t lines_before = change.line - 1;
  // Where the file ends before the line, the line is empty: it has no item.
  const bool line_exists = in.copy_lines(lines_before, out) == lines_before;
  const ItemReplacements replacement{{change.item, std::u16string(change.text)}};
  if (change.item < 1 || !line_exists ||
      !copy_edited_line(in, out, replacement, ItemBytes(change.set, code_page), encoding))
    throw MissingItemError(path, change.line, change.item);
  in.copy_rest(out);
}

}  // namespace

void file_update(std::string_view fn, std::int32_t a_line, std::int32_t a_item,
                 std::u16string_view new_info, charset cset, RewriteWaits& waits,
                 const CodePage& code_page, const RewriteOptions& options) {
  const Change change{std::max<std::int32_t>(a_line, 1), a_item, new_info, cset};
  rewrite_file(
      fn, waits,
      [&](LineReader& in, LineWriter& out, const std::filesystem::path& path) {
        write_changed_copy(in, out, change, code_page, options, path);
      },
      options);
}

LineEnd line_end_for(LineReader& in, const RewriteOptions& options) {
  return options.line_ends == LineEndChoice::kCrLf ? LineEnd::kCrLf : in.first_line_break();
}

void rewrite_file(std::string_view fn, RewriteWaits& waits, const WriteCopy& write_copy,
                  const RewriteOptions& options) {
  const std::filesystem::path path = follow_link(parameter_file_path(fn));
  TemporaryFile temporary(temporary_path_for(path));
  {
    check_rewritable(path);
    UniqueFd source = open_for_reading(path, kParameterFile);
    const struct stat status = status_of(source.get(), path);
    check_rewritable(status, path);
    const int source_fd = source.get();
    LineReader in(std::move(source), path, kParameterFile);
    LineWriter out(temporary.create(source_fd, status, path), temporary.path(), kTemporaryFile);
    out.set_line_end(line_end_for(in, options));
    write_copy(in, out, path);
    out.commit();
  }
  waits.let_events_run();
  waits.wait_pacing_tick();
  temporary.rename_over(path);
}

}  // namespace kelvane
