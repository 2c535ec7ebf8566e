// The last line's words: counts in the singular and plural, each way a run
// ends, and what a dry run says instead of "applied"; and the counts.
#include "run_summary.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

// The times show the rounding to one decimal: 430 ms is 0.4 s, 60 ms goes up to 0.1 s and 1240 ms
// is 1.2 s. A tally is written as files, rows, failing rows. Zero and one both appear because only
// one takes the singular, and the row that would fail is mentioned only where its count is above
// zero.
TEST(RunSummary, SaysHowTheRunEndedWhatItDidAndHowLongItTook) {
  using std::chrono::milliseconds;
  const struct {
    RunKind kind;
    RunEnd end;
    RunTally tally;
    milliseconds took;
    const char* said;
  } cases[] = {
      {RunKind::kRun, RunEnd::kDone, {3, 12, 0}, milliseconds(430), "done: 3 files, 12 rows applied, 0.4 s"},
      {RunKind::kRun, RunEnd::kDone, {1, 1, 0}, milliseconds(0), "done: 1 file, 1 row applied, 0.0 s"},
      {RunKind::kRun, RunEnd::kDone, {0, 0, 0}, milliseconds(60), "done: 0 files, 0 rows applied, 0.1 s"},
      {RunKind::kRun, RunEnd::kFailed, {1, 2, 0}, milliseconds(1240), "failed: 1 file, 2 rows applied, 1.2 s"},
      {RunKind::kRun, RunEnd::kStopped, {2, 5, 0}, milliseconds(100), "stopped: 2 files, 5 rows applied, 0.1 s"},
      {RunKind::kDryRun, RunEnd::kDone, {3, 12, 0}, milliseconds(0),
       "done (dry run): 3 files, 12 rows would be applied, nothing changed, 0.0 s"},
      {RunKind::kDryRun, RunEnd::kFailed, {2, 1, 1}, milliseconds(0),
       "failed (dry run): 2 files, 1 row would be applied, 1 row would fail, nothing changed, 0.0 s"},
      {RunKind::kRestore, RunEnd::kDone, {1, 0, 0}, milliseconds(0), "done: 1 file restored, 0.0 s"},
      {RunKind::kRestoreList, RunEnd::kDone, {2, 0, 0}, milliseconds(0),
       "done (dry run): 2 files would be restored, nothing changed, 0.0 s"},
  };
  for (const auto& c : cases) EXPECT_EQ(run_summary(c.kind, c.end, c.tally, c.took), c.said);
}

TEST(RunSummary, TalliesCountTheRowsThatApplyOrWouldFail) {
  // The first number is the rows applied, the second the rows the file has in the table: 2 + 0 + 1
  // = 3, not 3 + 1 + 1.
  EXPECT_EQ(applied_tally({{"a.par", 2, 3}, {"b.par", 0, 1}, {"c.par", 1, 1}}).rows, 3u);
  // b.par was begun with nothing applied and still counts.
  EXPECT_EQ(applied_tally({{"a.par", 2, 3}, {"b.par", 0, 1}}).files, 2u);

  // a.par has one row that would apply and one that fails; b.par has one that was not reached,
  // which counts nowhere, and one that would apply; c.par has no rows but is a file all the same.
  // That gives 3 files, 2 rows and 1 failing row.
  const RunRecord record = {
      {"a.par", "", {{1, 1, "1", "2", RowStatus::kWouldApply}, {2, 1, "1", "2", RowStatus::kFailed, "no line 2"}}},
      {"b.par", "", {{1, 1, "1", "2", RowStatus::kNotReached}, {1, 2, "1", "2", RowStatus::kWouldApply}}},
      {"c.par", "missing", {}},
  };
  const RunTally planned = planned_tally(record);
  EXPECT_EQ(planned.files, 3u);
  EXPECT_EQ(planned.rows, 2u);
  EXPECT_EQ(planned.failing_rows, 1u);
}

}  // namespace
}  // namespace kelvane
