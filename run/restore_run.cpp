// A restore is a rewrite whose new content is the backup's bytes, so it
// gets the rewrite's safety: the file is never missing or half-written.
#include "restore_run.h"

#include "file_errors.h"
#include "file_system.h"
#include "file_turn_lock.h"
#include "file_rewrite.h"
#include "line_writer.h"
#include "parameter_path.h"
#include "posix_file.h"
#include "printable_text.h"
#include "rewrite_checks.h"

namespace kelvane {
namespace {

const std::string kBackup = "backup copy";

void copy_bytes(ReadableFile& from, const std::filesystem::path& path, LineWriter& out) {
  std::string buffer(std::size_t{1} << 20, '\0');
  for (;;) {
    std::size_t got = 0;
    if (const int error = from.read(buffer.data(), buffer.size(), got))
      throw_file_error(error, path, "cannot read the backup copy");
    if (got == 0) return;
    out.write(std::string_view(buffer.data(), got));
  }
}

}  // namespace

void restore_file(std::string_view fname, RewriteWaits& waits) {
  const std::filesystem::path backup = backup_file_path(fname);
  // No other run may change the file between the backup's read and the rename.
  const FileTurnLock turn(fname, waits);
  // Opened before the rewrite begins, so that a missing backup leaves no trace.
  const std::unique_ptr<ReadableFile> from = open_for_reading(system_files(), backup, kBackup);
  rewrite_file(fname, waits, [&](LineReader&, LineWriter& out, const std::filesystem::path&) {
    copy_bytes(*from, backup, out);
  });
}

std::vector<RestoreOutcome> restore_files(const std::vector<std::string>& file_names,
                                          bool list_only, RewriteWaits& waits) {
  std::vector<RestoreOutcome> outcomes;
  for (const std::string& fname : file_names) {
    RestoreOutcome& outcome = outcomes.emplace_back(RestoreOutcome{fname, {}});
    try {
      if (list_only) {
        open_for_reading(system_files(), backup_file_path(fname), kBackup);
        check_rewritable(parameter_file_path(fname));
        open_for_reading(system_files(), parameter_file_path(fname), "parameter file");
      } else {
        restore_file(fname, waits);
      }
    } catch (const FileIoError& error) {
      outcome.problem = error.what();
    } catch (const RefusedFileError& error) {
      outcome.problem = error.what();
    }
  }
  return outcomes;
}

std::string restore_line(const RestoreOutcome& outcome, bool list_only) {
  if (!outcome.problem.empty()) return escape_control_bytes(outcome.problem);
  // Both names with "/", as the backup's is built, whatever the table wrote.
  return escape_control_bytes(parameter_file_path(outcome.fname).string()) +
         (list_only ? ": would be restored from " : ": restored from ") +
         escape_control_bytes(backup_file_path(outcome.fname).string());
}

namespace {

std::string restore_heading(std::size_t problem_count, std::size_t file_count, bool list_only) {
  if (list_only) return "files could not be restored:";
  if (problem_count >= file_count) return "files not restored (none was):";
  return "files not restored (the others were):";
}

}  // namespace

RestoreError::RestoreError(const std::vector<std::string>& problems, std::size_t file_count, bool list_only)
    : ProblemListError("", restore_heading(problems.size(), file_count, list_only), problems) {}

void check_restored(const std::vector<RestoreOutcome>& outcomes, bool list_only) {
  std::vector<std::string> problems;
  for (const RestoreOutcome& outcome : outcomes)
    if (!outcome.problem.empty()) problems.push_back(outcome.problem);
  if (!problems.empty()) throw RestoreError(problems, outcomes.size(), list_only);
}

}  // namespace kelvane
