// A computed number replaces the whole number at its item: the '+' before
// it and its exponent go with it. A table of lines and rows, each run three
// ways: the file's rows in one rewrite, each row in a rewrite of its own, and
// with --keep-columns; then a reach the file no longer has.
#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "file_plan.h"
#include "file_rewrite.h"
#include "file_system.h"
#include "file_update_rows.h"
#include "edit_errors.h"
#include "expect_error.h"
#include "file_bytes.h"
#include "scratch_dir.h"
#include "utf.h"

namespace kelvane {
namespace {

using testing::expect_throws_naming;
using testing::read_bytes;
using testing::write_bytes;

// One replacement: the new text for an item on a line. The reach says how much more than the item
// goes with it.
struct Row {
  std::int32_t line;
  std::int32_t item;
  const char* text;
  // Left out, the reach takes in nothing beyond the item, and `apply_one` then uses `file_update`
  // instead of a plan.
  NumberReach reach{};
};

struct ReachCase {
  const char* name;
  const char* before;
  std::vector<Row> rows;
  const char* after;
  const char* after_keeping_columns = nullptr;  // nullptr: as `after`
};

// A '+' directly before a number is not part of its item, so turning +0.5 into -0.5 needs this
// reach, or the '+' would be left standing.
constexpr NumberReach kPlus{true, 0};
// The number counts the characters between the mantissa and the exponent's own item. In E-03 that
// is the letter alone, since the item there is -03; in E+03 the '+' lies in the gap too, which
// makes 2.
constexpr NumberReach kExponent{false, 1};         // E-03, E03
constexpr NumberReach kSignedExponent{false, 2};   // E+03
constexpr NumberReach kPlusAndExponent{true, 2};

// Keeps the order of the rows, so that `plan.rows[i]` in the tests below answers for row i of the
// table.
std::vector<LineChange> changes_of(const std::vector<Row>& rows) {
  std::vector<LineChange> changes;
  changes.reserve(rows.size());
  for (const Row& row : rows) changes.push_back({row.line, row.item, utf8_to_utf16(row.text), row.reach});
  return changes;
}

// One row in a rewrite of its own, as a run that pauses between rows applies
// it: only the plan of a file knows a number's '+' and exponent.
void apply_one(const std::string& file, const Row& row, RewriteWaits& waits) {
  const LineChange change{row.line, row.item, utf8_to_utf16(row.text), row.reach};
  if (row.reach.any()) {
    file_update_rows(system_files(), file, std::span(&change, 1), num_chars, waits);
  } else {
    file_update(system_files(), file, row.line, row.item, change.text, num_chars, waits);
  }
}

// Both table tests use these cases, so an expected text must hold for whole and for piecewise
// reading. An exponent counts as an item of its own: in "x 1.0D+00 7" the 7 is item 3. With
// columns kept, a longer number first takes blanks on its left, as "1.65E-03" takes one of four;
// where none stand there, as with "+10.5" at the start of the line, it takes one on its right. A
// shorter one is padded on its left.
const std::vector<ReachCase>& reach_cases() {
  static const std::vector<ReachCase> cases = {
      {"exponent", "a 1.5E-03 b\n", {{1, 1, "3.0E-03", kExponent}}, "a 3.0E-03 b\n"},
      {"sign of the exponent turns", "x 1.0D+00 7\n", {{1, 1, "5.0D-01", kSignedExponent}, {1, 3, "8"}},
       "x 5.0D-01 8\n"},
      {"plus before a negative", "+0.5 2\n", {{1, 1, "-0.5", kPlus}}, "-0.5 2\n"},
      {"plus kept", "k=+0.5  ;2\n", {{1, 1, "+0.75", kPlus}, {1, 2, "3"}}, "k=+0.75  ;3\n", "k=+0.75 ;3\n"},
      {"plus and exponent", "v=+1.5E+00;\n", {{1, 1, "-1.5E+00", kPlusAndExponent}}, "v=-1.5E+00;\n"},
      {"exponent dropped by a format", "1.5E-03 4\n", {{1, 1, "0.0030", kExponent}}, "0.0030 4\n",
       " 0.0030 4\n"},
      {"plain number among others", "1    2    3\n", {{1, 2, "7.5", {}}, {1, 3, "9"}}, "1    7.5    9\n",
       "1  7.5    9\n"},
      {"second line, lowercase d", "head 1\n  0.25d0  x\n", {{2, 1, "0.50d0", kExponent}},
       "head 1\n  0.50d0  x\n"},
      {"wider in columns", "    1.5E-03    4\n", {{1, 1, "1.65E-03", kExponent}}, "    1.65E-03    4\n",
       "   1.65E-03    4\n"},
      {"plus grows to the right", "+9.5   x\n", {{1, 1, "+10.5", kPlus}}, "+10.5   x\n", "+10.5  x\n"},
  };
  return cases;
}

TEST(NumberReach, ReplacesTheWholeNumberAtTheItem) {
  const testing::ScratchDir folder(testing::memory_folder());
  for (const ReachCase& each : reach_cases()) {
    SCOPED_TRACE(each.name);
    const std::vector<LineChange> changes = changes_of(each.rows);
    const std::string file = folder.file("p.par");
    SleepWaits waits{std::chrono::milliseconds(0)};

    write_bytes(file, each.before);
    file_update_rows(system_files(), file, changes, num_chars, waits);
    EXPECT_EQ(read_bytes(file), each.after) << "in one rewrite";

    write_bytes(file, each.before);
    for (const Row& row : each.rows) apply_one(file, row, waits);
    EXPECT_EQ(read_bytes(file), each.after) << "row by row";

    write_bytes(file, each.before);
    const RewriteOptions columns{.keep_columns = true};
    file_update_rows(system_files(), file, changes, num_chars, waits, CodePage::windows_1252(), columns);
    EXPECT_EQ(read_bytes(file), each.after_keeping_columns ? each.after_keeping_columns : each.after)
        << "keeping columns";
  }
}

// The plan and its copy with the line handed over in pieces of `piece`
// bytes, so that a held '+' and an exponent's gap fall on a piece's end.
std::string copied_in_pieces(const std::string& file, const std::vector<LineChange>& changes,
                             const RewriteOptions& options, std::size_t piece) {
  // Planning and copying each read the file from its start, so each gets a reader of its own.
  const auto reader = [&] {
    std::unique_ptr<ReadableFile> source;
    EXPECT_EQ(system_files().open_for_reading(file, source), 0);
    return LineReader(std::move(source), file, "parameter file", piece);
  };
  LineReader plan_in = reader();
  const FilePlan plan = plan_file(plan_in, changes, num_chars, CodePage::windows_1252(), options);
  const std::string copy = file + ".copy";
  // The same copy path serves each piece size and both option sets, and an exclusive create would
  // fail on a copy left by the call before.
  std::filesystem::remove(copy);
  std::unique_ptr<WritableFile> copy_file;
  EXPECT_EQ(system_files().create_exclusive(copy, 0600, copy_file), 0);
  LineReader in = reader();
  LineWriter out(std::move(copy_file), copy, "copy", 3);
  out.set_writes_crlf(options.line_ends == LineEndChoice::kCrLf);
  // The copy follows the plan, so it gets the same file, width measure and code page the plan was
  // made with.
  write_planned_copy(in, out, plan, num_chars, CodePage::windows_1252(), file);
  out.commit();
  return read_bytes(copy);
}

TEST(NumberReach, ReadInSmallPiecesGivesTheSameBytes) {
  const testing::ScratchDir folder(testing::memory_folder());
  const std::string file = folder.file("p.par");
  for (const ReachCase& each : reach_cases()) {
    // Once per case is enough here, as `copied_in_pieces` writes to a copy beside the file.
    write_bytes(file, each.before);
    const std::vector<LineChange> changes = changes_of(each.rows);
    // In pieces of 3, "v=+1.5E+00;" arrives as "v=+", "1.5", "E+0", "0;" and the line end: the '+'
    // closes one piece and the mantissa the next, before it is known what follows.
    for (std::size_t piece = 1; piece <= 4; ++piece) {
      SCOPED_TRACE(std::string(each.name) + ", pieces of " + std::to_string(piece));
      EXPECT_EQ(copied_in_pieces(file, changes, {}, piece), each.after);
      EXPECT_EQ(copied_in_pieces(file, changes, {.keep_columns = true}, piece),
                each.after_keeping_columns ? each.after_keeping_columns : each.after);
    }
  }
}

TEST(NumberReach, TheOldTextIsTheMantissaAsTheItemRuleReadsIt) {
  const testing::ScratchDir folder;
  const std::string file = folder.write("p.par", "a 1.5E-03 b\n");
  const std::vector<LineChange> changes = changes_of({{1, 1, "3.0E-03", kExponent}});
  const FilePlan plan = plan_file(system_files(), file, changes, num_chars);
  ASSERT_EQ(plan.rows.at(0).outcome, RowOutcome::kApplied);
  EXPECT_EQ(plan.rows[0].old_text, u"1.5");
}

TEST(NumberReach, ANumberWithoutTheExponentItsRowExpectsIsLeftUnchanged) {
  const testing::ScratchDir folder;
  SleepWaits waits{std::chrono::milliseconds(0)};
  const std::vector<LineChange> changes = changes_of({{1, 1, "3.0E-03", kExponent}});
  // An item after the number that is no exponent is found only as the file is copied.
  for (const char* before : {"1.5 4\n", "1.5E+4\n", "1.5Ex4\n"}) {
    SCOPED_TRACE(before);
    const std::string file = folder.write("p.par", before);
    expect_throws_naming<FileChangedError>([&] { file_update_rows(system_files(), file, changes, num_chars, waits); },
                                           {file, "left unchanged"});
    EXPECT_EQ(read_bytes(file), before);
  }
  // Without an item after it, the line lacks the item the row reaches.
  const std::string alone = folder.write("p.par", "1.5\n");
  expect_throws_naming<MissingItemError>([&] { file_update_rows(system_files(), alone, changes, num_chars, waits); },
                                         {alone, "line 1", "left unchanged"});
  EXPECT_EQ(read_bytes(alone), "1.5\n");
  const std::string file = folder.write("p.par", "0.5 2\n");
  expect_throws_naming<FileChangedError>([&] { apply_one(file, {1, 1, "-0.5", kPlus}, waits); },
                                         {file, "left unchanged"});
  EXPECT_EQ(read_bytes(file), "0.5 2\n");
}

TEST(NumberReach, ANumberIsReplacedAsReadNotInsideAnEarlierRowsText) {
  const testing::ScratchDir folder;
  const std::string file = folder.write("p.par", "1.5E-03\n");
  const std::vector<LineChange> changes = changes_of({{1, 1, "2"}, {1, 1, "3.0E-03", kExponent}});
  const FilePlan plan = plan_file(system_files(), file, changes, num_chars);
  EXPECT_EQ(plan.rows.at(1).outcome, RowOutcome::kMissingItem);
}

}  // namespace
}  // namespace kelvane
