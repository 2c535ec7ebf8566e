// The words of a run's last line, and the counts they give.
#include "run_summary.h"

#include <cstdio>

namespace kelvane {
namespace {

// Only a count of exactly 1 is singular, so zero reads "0 files". The plural is a plain "s", so
// pass only nouns that form it that way.
std::string count_of(std::size_t count, const char* thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

// One decimal, rounded: 430 ms gives "0.4 s" and 60 ms gives "0.1 s". snprintf never writes past
// the buffer; a longer text would be cut.
std::string seconds_text(std::chrono::duration<double> took) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", took.count());
  return text;
}

std::string end_word(RunEnd end) {
  if (end == RunEnd::kFailed) return "failed";
  if (end == RunEnd::kStopped) return "stopped";
  return "done";
}

// Only the counts that mean something for the kind are read: a restore ignores rows, an
// observation ignores files. A kind without a case of its own would fall through to the wording of
// a real run.
std::string what_was_done(RunKind kind, const RunTally& tally) {
  switch (kind) {
    case RunKind::kDryRun: {
      std::string text = count_of(tally.files, "file") + ", " + count_of(tally.rows, "row") + " would be applied";
      // Left out at zero, so a plan without failures reads shorter.
      if (tally.failing_rows > 0) text += ", " + count_of(tally.failing_rows, "row") + " would fail";
      return text + ", nothing changed";
    }
    case RunKind::kRestore:
      return count_of(tally.files, "file") + " restored";
    case RunKind::kRestoreList:
      return count_of(tally.files, "file") + " would be restored, nothing changed";
    case RunKind::kObserve:
      return count_of(tally.rows, "observation") + " read, nothing changed";
    case RunKind::kRun:
      break;
  }
  return count_of(tally.files, "file") + ", " + count_of(tally.rows, "row") + " applied";
}

}  // namespace

// A file that was begun counts even if none of its rows was applied.
RunTally applied_tally(const std::vector<FileProgress>& begun) {
  RunTally tally;
  tally.files = begun.size();
  for (const FileProgress& file : begun) tally.rows += file.rows_applied;
  return tally;
}

// Adds to what the tally holds, so files can be counted one by one as they are planned. The file
// counts even without rows; a row with another status, such as kNotReached, counts in neither sum.
void add_planned_tally(const FileRecord& file, RunTally& tally) {
  ++tally.files;
  for (const RowRecord& row : file.rows) {
    if (row.status == RowStatus::kWouldApply) ++tally.rows;
    if (row.status == RowStatus::kFailed) ++tally.failing_rows;
  }
}

RunTally planned_tally(const RunRecord& record) {
  RunTally tally;
  for (const FileRecord& file : record) add_planned_tally(file, tally);
  return tally;
}

std::string run_summary(RunKind kind, RunEnd end, const RunTally& tally, std::chrono::duration<double> took) {
  // Listing a restore changes nothing either, so it is marked "(dry run)" like a planned run.
  const bool dry = kind == RunKind::kDryRun || kind == RunKind::kRestoreList;
  return end_word(end) + (dry ? " (dry run)" : "") + ": " + what_was_done(kind, tally) + ", " + seconds_text(took);
}

}  // namespace kelvane
