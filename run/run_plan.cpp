// Planning a run through the editing core's plan of one file.
#include "run_plan.h"

#include <linux/fs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "charset.h"
#include "computed_record.h"
#include "control_text.h"
#include "edit_errors.h"
#include "file_errors.h"
#include "file_plan.h"
#include "keyed_rows.h"
#include "name_hints.h"
#include "own_names.h"
#include "parameter_path.h"
#include "capture_gaps.h"
#include "plan_check_error.h"
#include "real_text.h"
#include "rewrite_checks.h"
#include "split_number_check.h"
#include "utf.h"
#include "wide_text.h"

namespace kelvane {
namespace {

// How many failing rows of one file the check looks past.
constexpr std::size_t kReplansPerFile = 1000;

// The full path, since a relative name is taken from a folder the user may
// not have in mind (a window started from the desktop takes the home folder).
std::string unreadable(FileSystem& files, std::string_view fname, int code) {
  const std::filesystem::path path = parameter_file_path(fname);
  if (code == ENOENT) {
    if (const auto kind = windows_path_kind(fname))
      return "cannot be read: it is " + *kind +
             ", which this system cannot open: write fname relative to the working folder, or as a path on "
             "this system";
  }
  const std::optional<std::filesystem::path> full = full_path(files, path);
  const std::string where = !full || *full == path ? "" : " (" + full->string() + ")";
  std::string text = "cannot be read" + where + ": " + std::system_category().message(code);
  if (code == ENOENT) {
    if (const auto other = name_differing_in_case(files, path))
      text += " (\"" + *other + "\" beside it differs only in case: names here are told apart by case)";
  }
  return text;
}

// Root may write any file but one marked immutable or append-only (chattr):
// the rewrite's rename would fail there, with a reason nobody would guess.
std::optional<std::string> attribute_refusal(FileSystem& files, const std::filesystem::path& path,
                                             const struct stat& status) {
  unsigned flags = 0;
  if (!S_ISREG(status.st_mode) || files.attribute_flags(path, flags) != 0) return std::nullopt;
  if (flags & FS_IMMUTABLE_FL)
    return std::string("is immutable (chattr +i): nobody, root included, may change or replace it; "
                       "chattr -i removes the mark");
  if (flags & FS_APPEND_FL)
    return std::string("is append-only (chattr +a): it may only grow, and a rewrite replaces it; "
                       "chattr -a removes the mark");
  return std::nullopt;
}

// A cut text says so, rather than pass for the whole item.
std::string shown_text(const std::u16string& text, bool cut) {
  return utf16_to_utf8(text) + (cut ? "..." : "");
}

std::string missing_item_words(const PlannedRow& planned) {
  const std::string line = "line " + std::to_string(planned.line);
  if (planned.file_lines == 0) return line + ": the file is empty";
  if (planned.file_lines > 0)
    return line + ": the file has " + std::to_string(planned.file_lines) + (planned.file_lines == 1 ? " line" : " lines");
  return line + " has no item " + std::to_string(planned.item);
}

RowRecord planned_record(const ChangeRow& row, const PlannedRow& planned) {
  RowRecord record{row.line, row.item, {}, row.cntnt, RowStatus::kNotReached, {}};
  record.keyed = row.keyed();
  record.expect = row.expect;
  record.expect_number = row.expect_number;
  switch (planned.outcome) {
    case RowOutcome::kApplied:
      record.status = RowStatus::kWouldApply;
      record.old_text = shown_text(planned.old_text, planned.old_text_cut);
      record.text_before_run = shown_text(planned.before_run_text, planned.before_run_text_cut);
      record.text_before_run_cut = planned.before_run_text_cut;
      // With --keep-columns the text goes in with the blanks that keep the columns.
      if (!planned.written_text.empty()) record.new_text = utf16_to_utf8(planned.written_text);
      break;
    case RowOutcome::kNoRoom:
      record.status = RowStatus::kFailed;
      record.problem = "\"" + row.cntnt + "\" " +
                       no_room_words(static_cast<std::int64_t>(utf8_to_utf16(row.cntnt).size()), planned.room);
      break;
    case RowOutcome::kMissingItem:
      record.status = RowStatus::kFailed;
      record.problem = missing_item_words(planned);
      break;
    case RowOutcome::kControlText: {
      const std::u16string text = utf8_to_utf16(row.cntnt);
      record.status = RowStatus::kFailed;
      record.problem = control_text_problem(text, *control_character(text));
      break;
    }
    case RowOutcome::kNotReached: break;
  }
  add_computed_facts(row, record);
  return record;
}

// Where the row's `expect` is not the item's text before the run, the row
// fails: the file is not the one the table was written for (a line inserted
// above, a value edited since).
// A REAL expect is a number: "8.0" and "8" in the file both match 8.
void check_expected(RowRecord& row) {
  if (row.expect.empty() || row.status != RowStatus::kWouldApply) return;
  if (row.expect_number ? number_as_real_text(row.text_before_run) == row.expect
                        : row.expect == row.text_before_run)
    return;
  row.status = RowStatus::kFailed;
  row.problem = (row.expect_number ? "expected the number " + row.expect + ", found \"" + row.text_before_run + "\""
                                   : "expected \"" + row.expect + "\", found \"" + row.text_before_run + "\"") +
                ": the file changed since the table was written";
}

// What the item rule would make of the rows, beyond what the file allows.
void check_rows(const FileRows& file, FileRecord& record) {
  mark_computed_problems(file, record);
  mark_keyed_problems(file, record);
  for (RowRecord& row : record.rows) check_expected(row);
  for (const auto& [index, problem] : split_number_problems(file)) {
    RowRecord& row = record.rows[index];
    if (row.status == RowStatus::kFailed) continue;
    row.status = RowStatus::kFailed;
    row.problem = problem;
  }
}

// Each row's own outcome. The rows one by one stop at the first that
// fails; the check goes on past it, planning the rows after it again without
// it, so that every bad row of a file is listed and not only its first.
// `line_ends_change`: whether --crlf changes the file's own line ends.
// `kept`, where given, gets the plan of all the rows where none fails: the
// one the file's rewrite carries out.
std::vector<PlannedRow> planned_rows(const FileRows& file, const RewriteOptions& options, FileSystem& files,
                                     bool& line_ends_change, std::optional<FilePlan>* kept) {
  std::vector<LineChange> changes = line_changes(file);
  std::vector<PlannedRow> rows(changes.size());
  std::vector<std::size_t> taken;  // the rows planned, by their index in the file's rows
  taken.reserve(changes.size());
  // A key that did not resolve names no line: its row fails on its own.
  for (std::size_t i = 0, kept_at = 0; i < rows.size(); ++i) {
    if (unresolved_key(file.rows[i])) continue;
    if (kept_at != i) changes[kept_at] = std::move(changes[i]);
    ++kept_at;
    taken.push_back(i);
  }
  changes.resize(taken.size());
  for (std::size_t again = 0;; ++again) {
    FilePlan plan = plan_file(files, file.fname, changes, num_chars, CodePage::windows_1252(), options);
    line_ends_change = plan.line_ends_change;
    const std::optional<std::size_t> failed = plan.failed_row();
    if (!failed && again == 0 && kept && taken.size() == rows.size()) {
      rows = plan.rows;
      plan.keep_for_rewrite();
      *kept = std::move(plan);
      return rows;
    }
    for (std::size_t i = 0; i < taken.size(); ++i) rows[taken[i]] = std::move(plan.rows[i]);
    // Each time a read of the file: past the limit the rest stay "not reached".
    if (!failed || again == kReplansPerFile) return rows;
    changes.erase(changes.begin() + static_cast<std::ptrdiff_t>(*failed));
    taken.erase(taken.begin() + static_cast<std::ptrdiff_t>(*failed));
  }
}

FileRecord failed_file(const FileRows& file, const std::string& problem) {
  FileRecord record{file.fname, problem, {}};
  for (const ChangeRow& row : file.rows) {
    RowRecord& failed = record.rows.emplace_back(row.line, row.item, "", row.cntnt, RowStatus::kFailed, problem);
    failed.expect = row.expect;
    failed.keyed = row.keyed();
  }
  return record;
}

}  // namespace

std::optional<std::string> file_problem(FileSystem& files, std::string_view fname) {
  FolderFacts folders(files);
  return file_problem(folders, fname);
}

std::optional<std::string> file_problem(FolderFacts& folders, std::string_view fname) {
  FileSystem& files = folders.files();
  const std::filesystem::path path = parameter_file_path(fname);
  struct stat status {};
  if (fname.empty()) return unreadable(files, fname, ENOENT);
  // A name that is no link is the file itself: one look serves both.
  const bool link = files.link_status(path, status) != 0 || S_ISLNK(status.st_mode);
  if (link)
    if (const int error = files.status(path, status)) return unreadable(files, fname, error);
  if (auto refusal = attribute_refusal(files, path, status)) return refusal;
  // A file whose other names are its backup's, as a killed run leaves it, is no shared file.
  nlink_t own = 1;
  if (S_ISREG(status.st_mode) && count_own_names(files, path, status, own) != 0) own = 1;
  if (auto refusal = rewrite_refusal(status, files.access(path, W_OK), own)) return refusal;
  return turn_refusal(folders, path, link ? rewritten_file_path(files, fname, true) : path, backup_file_path(fname),
                      status.st_dev);
}

namespace {

// The file's record; `kept`, where given, gets the plan its rewrite
// carries out where every row of it would apply.
FileRecord file_record(FolderFacts& folders, const FileRows& file, const RewriteOptions& options,
                       std::optional<FilePlan>* kept) {
  FileSystem& file_system = folders.files();
  if (!file.problem.empty()) return failed_file(file, file.problem);
  if (const auto problem = file_problem(folders, file.fname)) return failed_file(file, *problem);
  std::vector<PlannedRow> planned;
  bool line_ends_change = false;
  try {
    planned = planned_rows(file, options, file_system, line_ends_change, kept);
  } catch (const FileIoError& error) {
    return failed_file(file, unreadable(file_system, file.fname, error.code()));
  } catch (const WideTextError& error) {
    return failed_file(file, error.problem());
  }
  FileRecord record{file.fname, {}, {}};
  record.rows.reserve(file.rows.size());
  for (std::size_t i = 0; i < file.rows.size(); ++i) record.rows.push_back(planned_record(file.rows[i], planned[i]));
  check_rows(file, record);
  mark_capture_gaps(file, record, options, line_ends_change);
  return record;
}

}  // namespace

FileRecord plan_file_rows(FileSystem& file_system, const FileRows& file, const RewriteOptions& options) {
  FolderFacts folders(file_system);
  return file_record(folders, file, options, nullptr);
}

RunRecord plan_run(FileSystem& file_system, const std::vector<FileRows>& files, const RewriteOptions& options) {
  RunRecord record;
  record.reserve(files.size());
  plan_run(file_system, files, options, [&](FileRecord&& file) { record.push_back(std::move(file)); });
  return record;
}

void plan_run(FileSystem& file_system, const std::vector<FileRows>& files, const RewriteOptions& options,
              const std::function<void(FileRecord&&)>& planned) {
  FolderFacts folders(file_system);
  for (const FileRows& file : files) planned(file_record(folders, file, options, nullptr));
}

RunPlan check_run(FileSystem& file_system, const std::vector<FileRows>& files, const RewriteOptions& options) {
  RunPlan plan;
  plan.record.reserve(files.size());
  plan.files.resize(files.size());
  FolderFacts folders(file_system);
  for (std::size_t i = 0; i < files.size(); ++i)
    plan.record.push_back(file_record(folders, files[i], options, &plan.files[i]));
  std::vector<std::string> problems = plan_problems(plan.record);
  mark_not_run(plan.record);
  if (!problems.empty()) throw PlanCheckError(std::move(problems), std::move(plan.record));
  return plan;
}

}  // namespace kelvane
