// The plan of one parameter file: for each of its change rows in run order,
// the item's old text, the new text and the outcome, exactly as rewriting the
// file once per row would have them, worked out in one read of the file; and
// the copy that applies the plan in one pass.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "charset.h"
#include "code_page.h"
#include "column_copy.h"
#include "errors.h"
#include "file_system.h"
#include "item_stream.h"
#include "line_reader.h"
#include "line_change.h"
#include "line_writer.h"
#include "number_reach.h"
#include "rewrite_options.h"
#include "text_encoding.h"

namespace kelvane {

enum class RowOutcome {
  kApplied,      // the row changes the file
  kMissingItem,  // the row fails: its line has no such item (MissingItemError)
  kNoRoom,       // the row fails: with --keep-columns its text does not fit (NoRoomError)
  kControlText,  // the row fails: its new text holds a control character (ControlTextError)
  kNotReached,   // an earlier row of the file fails, and the run stops there
};

struct PlannedRow {
  std::int32_t line = 1;  // as the rewrite takes it: 1 for 0 and below
  std::int32_t item = 1;
  // The item's text just before this row; empty unless the row is applied.
  std::u16string old_text;
  bool old_text_cut = false;  // only the first kOldTextLimit characters are held
  // The text, in the file as it was before the first row, of the item that
  // this row replaces, or of the item whose new text this row edits again;
  // empty unless the row is applied.
  std::u16string before_run_text;
  bool before_run_text_cut = false;
  // The new text as written, with the blanks that --keep-columns added beside
  // it; empty unless the row is applied.
  std::u16string written_text;
  std::int64_t room = 0;  // for kNoRoom: the columns the text could have had
  // For kMissingItem where the line lies past the file's end: the file's
  // lines; -1 otherwise.
  std::int64_t file_lines = -1;
  // The new text holds a character the file's encoding lacks, written as "?".
  bool text_substituted = false;
  RowOutcome outcome = RowOutcome::kNotReached;
};

// The version of a file that a plan was read from: the file itself (device
// and inode), its size, and its times of last modification and of last
// change. A write in place moves the change time, which no user can set
// back, and a replacement brings another inode.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec modified {};
  struct timespec changed {};

  bool operator==(const FileStamp& other) const;
};

FileStamp stamp_of(const struct stat& status);

struct FilePlan {
  // Old texts are for people to read; a longer item is cut here.
  static constexpr std::size_t kOldTextLimit = 4096;

  std::vector<PlannedRow> rows;  // one per change row, in run order
  // What the old texts are decoded from and the new texts encoded in.
  TextEncoding encoding{CodePage::windows_1252()};
  // The line of the first applied row; 0 when no row applies.
  std::int32_t first_line = 0;
  // What the applied rows do, by line: new texts for the items as read.
  std::map<std::int64_t, ItemReplacements> edits;
  // With --keep-columns: the gaps whose blanks the rows resize, by line.
  std::map<std::int64_t, GapEdits> gap_edits;
  // With --crlf: a line of the file ends otherwise, so a rewrite changes
  // line ends besides the items.
  bool line_ends_change = false;
  // The replaced items whose text reaches beyond them, by line.
  std::map<std::int64_t, NumberReaches> reaches;
  // The file as it was opened for the plan; none for a plan of a reader.
  std::optional<FileStamp> read_from;
  // Where each edited line starts in the file, by line: a rewrite of the
  // file still as planned copies the bytes between edited lines by these.
  std::map<std::int64_t, std::uint64_t> line_starts;

  bool changes_file() const { return first_line != 0; }
  // The row at which the rows one by one would stop with an error
  // (kMissingItem, kNoRoom or kControlText).
  std::optional<std::size_t> failed_row() const;
  // Keeps what the rewrite carries out and drops the texts that only a
  // report shows (the rows' old and written texts), so that the plans of
  // many files can wait for their turns in little memory.
  void keep_for_rewrite();
};

// Plans `rows` against the file that `in` reads from its start. Reads up to
// the last line a row names, and holds excerpts of the items rows replace,
// never a whole line; where the encoding is to be guessed and a new text
// needs it, reads the whole file once more for it. Throws WideTextError for
// a file in UTF-16 or UTF-32.
FilePlan plan_file(LineReader& in, std::span<const LineChange> rows, const charset& set,
                   const CodePage& code_page = CodePage::windows_1252(),
                   const RewriteOptions& options = {});
// The same for the parameter file named `fn` in a change table, stamped
// with the file as it was opened. Throws FileIoError when it cannot be read.
FilePlan plan_file(FileSystem& files, std::string_view fn, std::span<const LineChange> rows, const charset& set,
                   const CodePage& code_page = CodePage::windows_1252(),
                   const RewriteOptions& options = {});

// The file no longer has the lines or items its plan was made from.
class FileChangedError : public FileError {
 public:
  explicit FileChangedError(const std::filesystem::path& path);
};

// Writes what the file that `in` reads from its start becomes when the
// plan's applied rows are applied, with the line ends `out` writes: the same
// bytes as rewriting it once per row. Throws FileChangedError when the file does not
// fit the plan.
void write_planned_copy(LineReader& in, LineWriter& out, const FilePlan& plan,
                        const charset& set, const CodePage& code_page,
                        const std::filesystem::path& path);
// The same for a file that `in` reads and that is known to be the one the
// plan was read from: the bytes between edited lines are copied as they
// are, found by the plan's line starts rather than by their line ends.
void write_planned_copy_by_offsets(LineReader& in, LineWriter& out, const FilePlan& plan,
                                   const charset& set, const CodePage& code_page,
                                   const std::filesystem::path& path);

}  // namespace kelvane
