// The last line of every run without a window: how it ended, what it did
// and how long it took, in words a person reads in a batch job's log.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "run_record.h"
#include "run_stop_report.h"

namespace kelvane {

enum class RunKind { kRun, kDryRun, kRestore, kRestoreList, kObserve };
enum class RunEnd { kDone, kFailed, kStopped };

struct RunTally {
  std::size_t files = 0;         // begun (a run), planned (a dry run), restored
  std::size_t rows = 0;          // applied, or that would be; observations read
  std::size_t failing_rows = 0;  // a dry run's rows that would fail
};

// A run's tally: the files it began and the rows applied to them.
RunTally applied_tally(const std::vector<FileProgress>& begun);
// A dry run's: the files planned, the rows that would apply and would fail.
RunTally planned_tally(const RunRecord& record);
// One file's part of it, added to `tally`.
void add_planned_tally(const FileRecord& file, RunTally& tally);

// "done: 3 files, 12 rows applied, 0.4 s"; a dry run says what it would
// apply, a restore what it put back.
std::string run_summary(RunKind kind, RunEnd end, const RunTally& tally, std::chrono::duration<double> took);

}  // namespace kelvane
