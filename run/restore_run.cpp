// A restore is a rewrite whose new content is the backup's bytes, so it
// gets the rewrite's safety: the file is never missing or half-written.
#include "restore_run.h"

#include <sys/stat.h>

#include <cerrno>

#include "file_errors.h"
#include "file_kind.h"
#include "file_rewrite.h"
#include "file_system.h"
#include "file_turn_lock.h"
#include "parameter_path.h"
#include "posix_file.h"
#include "printable_text.h"
#include "rewrite_checks.h"

namespace kelvane {
namespace {

const std::string kBackup = "backup copy";

[[noreturn]] void refuse(const std::filesystem::path& backup, std::string_view fname,
                         const std::string& reason) {
  throw BackupRefusedError("backup copy \"" + backup.string() + "\" " + reason + "; it is not read, and \"" +
                               std::string(fname) + "\" is left unchanged",
                           backup);
}

// The backup as it is at its own name: a link is not followed (it could
// lead to a secret or to /dev/zero), a FIFO cannot hold the run, and only a
// regular file is read.
std::unique_ptr<ReadableFile> open_backup(std::string_view fname, FileSystem& files) {
  const std::filesystem::path backup = backup_file_path(fname);
  std::unique_ptr<ReadableFile> from;
  if (const int error = files.open_not_following(backup, from)) {
    if (error == ELOOP) refuse(backup, fname, "is a symbolic link");
    throw_file_error(error, backup, "cannot open " + kBackup);
  }
  const struct stat status = status_of(*from, backup);
  if (!S_ISREG(status.st_mode)) {
    refuse(backup, fname, "is " + file_kind_name(status.st_mode, "not a regular file") + ", not a regular file");
  }
  return from;
}

}  // namespace

void restore_file(std::string_view fname, RewriteWaits& waits, FileSystem& files) {
  LeftoverSweep sweep;
  restore_file(fname, waits, files, sweep);
}

void restore_file(std::string_view fname, RewriteWaits& waits, FileSystem& files, LeftoverSweep& sweep) {
  // No other run may change the file between the backup's read and the rename.
  const FileTurnLock turn(fname, waits, files, sweep);
  // Opened before the rewrite begins, so that a missing backup leaves no trace.
  const std::unique_ptr<ReadableFile> from = open_backup(fname, files);
  rewrite_with_content(fname, waits, *from, backup_file_path(fname), files);
}

std::vector<RestoreOutcome> restore_files(const std::vector<std::string>& file_names,
                                          bool list_only, RewriteWaits& waits,
                                          FileSystem& files) {
  std::vector<RestoreOutcome> outcomes;
  LeftoverSweep sweep;
  for (const std::string& fname : file_names) {
    RestoreOutcome& outcome = outcomes.emplace_back(RestoreOutcome{fname, {}});
    try {
      if (list_only) {
        open_backup(fname, files);
        check_rewritable(parameter_file_path(fname), files);
        open_for_reading(files, parameter_file_path(fname), "parameter file");
      } else {
        restore_file(fname, waits, files, sweep);
      }
    } catch (const FileIoError& error) {
      outcome.problem = error.what();
    } catch (const RefusedFileError& error) {
      outcome.problem = error.what();
    } catch (const BackupRefusedError& error) {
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
    : ProblemList("", restore_heading(problems.size(), file_count, list_only), problems),
      FileError(ProblemList::message()) {}

void check_restored(const std::vector<RestoreOutcome>& outcomes, bool list_only) {
  std::vector<std::string> problems;
  for (const RestoreOutcome& outcome : outcomes)
    if (!outcome.problem.empty()) problems.push_back(outcome.problem);
  if (!problems.empty()) throw RestoreError(problems, outcomes.size(), list_only);
}

}  // namespace kelvane
