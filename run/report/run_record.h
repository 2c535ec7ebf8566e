// What a run does, or would do, to each change row: the record that the
// check before changing, the dry run and the change report share.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "keyed_row.h"
#include "row_set.h"

namespace kelvane {

enum class RowStatus {
  kWouldApply,  // planned, and nothing stands in its way
  kApplied,     // the run applied it
  kFailed,      // the row (or its file) fails: see the problem
  kNotReached,  // the run ended before it (a failure, a stop, a failed check)
};

struct RowRecord {
  RowRecord() = default;
  // Spelt out so that a record made without the texts before the run and
  // `expect` needs no placeholders for them.
  RowRecord(std::int32_t at_line, std::int32_t at_item, std::string old, std::string written,
            RowStatus outcome = RowStatus::kNotReached, std::string what = {})
      : line(at_line),
        item(at_item),
        old_text(std::move(old)),
        new_text(std::move(written)),
        status(outcome),
        problem(std::move(what)) {}

  std::int32_t line = 0;  // as the table holds them
  std::int32_t item = 0;
  std::string old_text;  // the item's text before the row (UTF-8); empty where unknown
  std::string new_text;
  RowStatus status = RowStatus::kNotReached;
  std::string problem;  // what is wrong, for kFailed
  // The text, in the file as it was before the run, of the item the row
  // replaces (or of the item an earlier row replaced, where this row edits
  // that row's text); what `expect` is compared with and --capture writes.
  // Written as old_text is, "..." ending a text cut for length.
  std::string text_before_run;
  bool text_before_run_cut = false;
  std::string expect;  // the row's `expect`; empty checks nothing
  // Why --capture cannot give back the bytes this row changes; empty where
  // it can.
  std::string capture_gap;
  bool expect_number = false;  // a REAL expect, compared as a number
  // A computed row: where its value came from ("base 1.30 from
  // crop.par.bak"), and the items its number covers as the item rule reads
  // them (a mantissa and its exponent), as --capture writes them.
  std::string base;
  std::vector<std::pair<std::int32_t, std::string>> items_before_run;
  // A keyed row: its key, and line and item as the table gave them; line
  // and item above are the ones the key resolved to.
  KeyedPart keyed;
};

struct FileRecord {
  std::string fname;
  // Why the file cannot be rewritten at all (missing, unreadable, refused);
  // empty when it can.
  std::string problem;
  std::vector<RowRecord> rows;
};

// Every file of the run, in run order.
using RunRecord = std::vector<FileRecord>;

// The outcome in words: "applied", "would apply", "not reached", or the problem.
std::string outcome_text(const RowRecord& row);

// The dry run's line for a row: "crop.par:2:1: 8.0 -> 9.5", or the outcome
// in place of the arrow; a keyed row shows its key, "crop.par:2:1 (TBASE):",
// or the file alone where its key did not resolve, "crop.par: no key..."; a computed row adds where its value came from,
// "(base 1.30 from crop.par.bak)". Control characters are written out.
std::string plan_line(const FileRecord& file, const RowRecord& row);

// What would fail, one line each: "file: what" for a file that cannot be
// rewritten, "file:line:item: what" for a row.
std::vector<std::string> plan_problems(const RunRecord& record);
// The same for one file, added to `problems`.
void add_plan_problems(const FileRecord& file, std::vector<std::string>& problems);

// How a grid shows a file's plan: the dry run's columns line, item, cntnt,
// old, outcome; or line, item, cntnt, now, where "now" is the item's text as
// the file holds it, or what stands in the row's way, for a file looked at
// outside a run.
enum class PlanView { kDryRun, kNow };

RowSet plan_row_set(const FileRecord& file, PlanView view = PlanView::kDryRun);

// After a failed check nothing runs: every row that would have applied is
// not reached.
void mark_not_run(RunRecord& record);

}  // namespace kelvane
