// --keep-columns: the examples and the edges as a table, run through
// the single-row rewrite and the one-pass plan alike; then random fixed-width
// files against a plain model that works on whole lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "edit_errors.h"
#include "file_errors.h"
#include "file_plan.h"
#include "file_rewrite.h"
#include "file_update_rows.h"
#include "file_bytes.h"
#include "scratch_dir.h"
#include "utf.h"

namespace kelvane {
namespace {

using testing::read_bytes;
using testing::write_bytes;

// Shared by both ways of running rows and by the plan, so that their endings can be compared with
// one another.
const RewriteOptions kKeepColumns{.keep_columns = true};

// In memory where there is one: the random test rewrites thousands of files.
class ShmDir {
 public:
  ShmDir() {
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? "/dev/shm"
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "kelvane-columns-XXXXXX").string();
    // mkdtemp replaces the six X in the string's own buffer, which is why path_ is set from
    // pattern only after the call.
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  // A copy would hold the same path, and whichever object died first would delete the folder under
  // the other.
  ShmDir(const ShmDir&) = delete;
  ShmDir& operator=(const ShmDir&) = delete;
  ~ShmDir() {
    // The overload of remove_all that takes an error_code reports failure through it; the throwing
    // one could end the program from inside a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// One row of a test. Lines and items count from 1, and an item is counted on the line as the
// earlier edits left it: after item 1 becomes "1 2", item 2 is that "2".
struct Edit {
  std::int32_t line;
  std::int32_t item;
  std::u16string text;
};

// How a list of rows ended: the file's bytes, or the room of the row that
// did not fit (and the row's index), or a missing item.
struct Ending {
  std::string bytes;
  // Index into the list of edits; empty when every row was applied.
  std::optional<std::size_t> failed;
  // Stays -1 for a missing item, so that == tells the two kinds of failure apart even at the same
  // row.
  std::int64_t room = -1;  // for a NoRoomError
  bool operator==(const Ending&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails. PrintToString
// escapes the line ends, so a wrong "\r\n" shows in the message.
void PrintTo(const Ending& ending, std::ostream* os) {
  *os << ::testing::PrintToString(ending.bytes);
  if (ending.failed) *os << " failed at row " << *ending.failed << " room " << ending.room;
}

// Keeps the order of the edits, so that the row index the plan reports means the same as the index
// one_by_one counts.
std::vector<LineChange> row_changes(const std::vector<Edit>& edits) {
  std::vector<LineChange> rows;
  rows.reserve(edits.size());
  for (const Edit& edit : edits) rows.push_back({edit.line, edit.item, edit.text});
  return rows;
}

// Rewrites the file once per edit, so each edit finds the blanks as the one before left them. The
// first failure ends the loop with the earlier edits still in the file; an exception of another
// type goes through and fails the test.
Ending one_by_one(const std::filesystem::path& file, const std::vector<Edit>& edits) {
  SleepWaits no_pause{std::chrono::milliseconds(0)};
  Ending ending;
  for (std::size_t i = 0; i < edits.size() && !ending.failed; ++i) {
    try {
      file_update(system_files(), file.string(), edits[i].line, edits[i].item, edits[i].text, num_chars,
                  no_pause, CodePage::windows_1252(), kKeepColumns);
    } catch (const NoRoomError& error) {
      ending.failed = i;
      ending.room = error.room();
    } catch (const MissingItemError&) {
      // No room is set here: the item was not found, so there is no field to measure.
      ending.failed = i;
    }
  }
  ending.bytes = read_bytes(file);
  return ending;
}

// Gives all rows to one rewrite. The caught exceptions are not asked for a row, so the failed
// index comes from a separate plan of the same rows.
Ending in_one_pass(const std::filesystem::path& file, const std::vector<Edit>& edits) {
  SleepWaits no_pause{std::chrono::milliseconds(0)};
  const std::vector<LineChange> rows = row_changes(edits);
  // Must come before the rewrite: afterwards the file holds the new texts, and the same rows would
  // be planned against a different line.
  const FilePlan plan =
      plan_file(system_files(), file.string(), rows, num_chars, CodePage::windows_1252(), kKeepColumns);
  Ending ending;
  try {
    file_update_rows(system_files(), file.string(), rows, num_chars, no_pause, CodePage::windows_1252(),
                     kKeepColumns);
  } catch (const NoRoomError& error) {
    ending.room = error.room();
  } catch (const MissingItemError&) {
  }
  ending.failed = plan.failed_row();
  // The room reaches the caller in two ways, in the plan's row and in the exception, and both must
  // give the same number. A missing item has no room to compare.
  if (ending.failed && plan.rows[*ending.failed].outcome == RowOutcome::kNoRoom) {
    EXPECT_EQ(ending.room, plan.rows[*ending.failed].room);
  }
  ending.bytes = read_bytes(file);
  return ending;
}

// For example, "A 1.0   2.0" with "1.000" needs two more columns. The single blank before must
// stay because "A" stands there, so both come from the three after, leaving one: "A 1.000 2.0".
TEST(KeepColumnsTest, TheItemsLastColumnStaysAndTheBlanksGiveOrTake) {
  const struct {
    const char* name;
    std::string line;
    std::vector<Edit> edits;  // all on line 1
    std::string after;        // the line after the rows, or as it was when one fails
    std::optional<std::size_t> failed = {};
    // Like Ending::room: the width the field could have had. In "a  10.000" that is the item's 6
    // columns plus one of the two blanks, 7, so a text of 8 fails.
    std::int64_t room = -1;
  } cases[] = {
      {"longer: blanks before give", "   1.000   2.500  10.000", {{1, 2, u"12.755"}},
       "   1.000  12.755  10.000"},
      {"shorter at the end of the line", "   1.000   2.500  10.000", {{1, 3, u"9.5"}},
       "   1.000   2.500     9.5"},
      {"shorter after a word", "RUE     1.25    radiation", {{1, 1, u"1.4"}},
       "RUE      1.4    radiation"},
      {"no room at the line's start", "1.25 2.5", {{1, 1, u"10.25"}}, "1.25 2.5", 0, 4},
      {"the item at the start may use every blank", "   1.000 2", {{1, 1, u"1234.567"}},
       "1234.567 2"},
      {"shorter at the start: blanks are added before", "1.25 2.5", {{1, 1, u"1.4"}},
       " 1.4 2.5"},
      {"blanks after are used when those before run out", "A 1.0   2.0", {{1, 1, u"1.000"}},
       "A 1.000 2.0"},
      {"trailing blanks may all go", "a 1.5  ", {{1, 1, u"12.55"}}, "a 12.55"},
      {"the end of the line gives no room", "a  10.000", {{1, 1, u"100.0000"}}, "a  10.000",
       0, 7},
      {"shorter with no blank before: blanks after", "x=10;y=20", {{1, 2, u"5"}},
       "x=10;y=5 "},
      {"a tab is no blank", "a\t1.25\tb", {{1, 1, u"12.5"}, {1, 1, u"1.4"}}, "a\t12.5\tb", 1,
       4},
      {"a tab before, blanks after", "a\t1.25  b", {{1, 1, u"12.25"}}, "a\t12.25 b"},
      {"a sign before is no blank", "1e-10 x", {{1, 2, u"-9"}}, "1e-9  x"},
      {"several rows on one line", "   1.000   2.500  10.000",
       {{1, 1, u"100.000"}, {1, 2, u"0.5"}, {1, 3, u"100.000"}}, " 100.000     0.5 100.000"},
      {"a later row uses the blanks an earlier one gave", "a 1.0 2.0 b",
       {{1, 2, u"2"}, {1, 1, u"1.005"}}, "a 1.005 2 b"},
      {"an empty text leaves its columns blank", "a  12 b  3", {{1, 1, u""}, {1, 1, u"33"}},
       "a     b 33"},
      {"a new text of two items, then its second", "a 1.5   b", {{1, 1, u"1 2"}, {1, 2, u"222"}},
       "a 1 222 b"},
      {"the same width needs no blanks", "a\t12\tb", {{1, 1, u"34"}}, "a\t34\tb"},
  };
  const ShmDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The second line is never edited; it shows that the rewrite carries the following lines and
    // their line ends over unchanged.
    const std::string file = c.line + "\r\nnext 1\r\n";
    // When row 0 fails the file must be as it was. When a later row fails, `after` holds what the
    // rows before it made of the line.
    const Ending expected{c.failed && *c.failed == 0 ? file : c.after + "\r\nnext 1\r\n",
                          c.failed, c.room};
    write_bytes(dir / "para.txt", file);
    EXPECT_EQ(one_by_one(dir / "para.txt", c.edits), expected) << "row by row";
    // The first run has changed the file, so the second needs the starting bytes again.
    write_bytes(dir / "para.txt", file);
    Ending one_pass = in_one_pass(dir / "para.txt", c.edits);
    EXPECT_EQ(one_pass.failed, c.failed) << "in one pass";
    EXPECT_EQ(one_pass.room, c.room) << "in one pass";
    // A failing row leaves the rows before it applied, as row by row.
    EXPECT_EQ(one_pass.bytes, expected.bytes) << "in one pass";
  }
}

// Item 3 is "1234.567", 8 columns wide with a single blank on each side. Both blanks must stay, so
// the 9 columns of the new text do not fit.
TEST(KeepColumnsTest, NoRoomNamesFileLineItemTextAndRoomAndChangesNothing) {
  const ShmDir dir;
  const std::string before = "crop\r\n\r\n\r\n\r\n\r\n\r\nA 1 2 1234.567 9\r\n";
  write_bytes(dir / "crop.par", before);
  SleepWaits no_pause{std::chrono::milliseconds(0)};
  try {
    file_update(system_files(), (dir / "crop.par").string(), 7, 3, u"12345.678", num_chars, no_pause,
                CodePage::windows_1252(), kKeepColumns);
    ADD_FAILURE() << "no error";
  } catch (const NoRoomError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("crop.par\" line 7 item 3: \"12345.678\" needs 9 columns, the field "
                           "has 8"),
              std::string::npos)
        << message;
  }
  EXPECT_EQ(read_bytes(dir / "crop.par"), before);
  // The refused rewrite must not leave a file of this name in the folder either.
  EXPECT_FALSE(std::filesystem::exists(dir / "newcrop.par"));
}

// Shrinking from 5 columns to 1 frees 4, but with a tab on both sides there are no blanks to add
// them to. The error then has its own wording, since the text is not too long.
TEST(KeepColumnsTest, ShorterTextBetweenTabsIsToldThatTabsGiveNoRoom) {
  const ShmDir dir;
  write_bytes(dir / "t.par", "a\t12345\tb\r\n");
  SleepWaits no_pause{std::chrono::milliseconds(0)};
  try {
    file_update(system_files(), (dir / "t.par").string(), 1, 1, u"1", num_chars, no_pause,
                CodePage::windows_1252(), kKeepColumns);
    ADD_FAILURE() << "no error";
  } catch (const NoRoomError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("item 1: \"1\" is 1 columns, the field 5, and no blank beside it can "
                           "take the rest: a tab or any other character there gives no room"),
              std::string::npos)
        << message;
  }
  EXPECT_EQ(read_bytes(dir / "t.par"), "a\t12345\tb\r\n");
}

TEST(KeepColumnsTest, ThePlanShowsTheTextAsWritten) {
  const ShmDir dir;
  write_bytes(dir / "para.txt", "RUE     1.25    radiation\r\n");
  const std::vector<LineChange> rows = {{1, 1, u"1.4"}, {1, 1, u"12.355"}};
  const FilePlan plan = plan_file(system_files(), (dir / "para.txt").string(), rows, num_chars,
                                  CodePage::windows_1252(), kKeepColumns);
  // "1.4" is one column shorter than "1.25", and the written text includes the blank added before
  // it to make up for that.
  EXPECT_EQ(plan.rows[0].written_text, u" 1.4");
  // The old text of the second row is the item alone, without the blank the first row added.
  // "12.355" then takes three blanks from before the item and adds none.
  EXPECT_EQ(plan.rows[1].old_text, u"1.4");
  EXPECT_EQ(plan.rows[1].written_text, u"12.355");
  const FilePlan plain = plan_file(system_files(), (dir / "para.txt").string(), rows, num_chars);
  EXPECT_EQ(plain.rows[0].written_text, u"1.4");
}

// --- Random fixed-width files against a model on whole lines ---

bool is_blank(char16_t c) { return c == u' '; }

// The result of one edit in the model. It succeeded only if line is set and room is still -1; a
// text that does not fit returns the unchanged line together with a room.
struct ModelRow {
  std::optional<std::u16string> line;  // nothing: the item is missing
  std::int64_t room = -1;              // when the text does not fit
};

// The rule stated plainly: of all the ways to share the blanks beside the
// item between its two sides, keep those that split or join nothing, and
// take the one that moves the item's end least.
ModelRow model_update(const std::u16string& line, std::int32_t item, const std::u16string& text) {
  std::int32_t seen = 0;
  std::size_t begin = 0;
  // An item starts at a member that is first on the line or follows a non-member, so a run of
  // members counts once. If the loop ends without a break, begin equals the line's size and the
  // item is missing.
  for (; begin < line.size(); ++begin)
    if (is_member(num_chars, line[begin]) &&
        (begin == 0 || !is_member(num_chars, line[begin - 1])) && ++seen == item)
      break;
  if (item < 1 || begin == line.size()) return {};
  std::size_t end = begin;
  while (end < line.size() && is_member(num_chars, line[end])) ++end;
  std::size_t first = begin;  // the first blank before the item
  while (first > 0 && is_blank(line[first - 1])) --first;
  std::size_t last = end;  // just past the last blank after it
  while (last < line.size() && is_blank(line[last])) ++last;
  // At the line's start or end any number of blanks will do. Beside another character, a side
  // without blanks must stay without, and a side with blanks must keep at least one.
  const auto allowed = [](std::int64_t old_blanks, std::int64_t blanks, bool solid) {
    if (!solid) return blanks >= 0;
    return old_blanks == 0 ? blanks == 0 : blanks >= 1;
  };
  const auto b = static_cast<std::int64_t>(begin - first);
  const auto a = static_cast<std::int64_t>(last - end);
  // The item with all the blanks beside it. A new text and its blanks must fill exactly this many
  // columns, which keeps the rest of the line in place.
  const std::int64_t span = static_cast<std::int64_t>(last - first);
  const auto layout = [&](std::int64_t width) -> std::optional<std::int64_t> {
    std::optional<std::int64_t> best;  // blanks after
    for (std::int64_t after = 0; after <= span - width; ++after) {
      if (!allowed(b, span - width - after, first > 0) || !allowed(a, after, last < line.size()))
        continue;
      // The item's end moves by the difference between the new and old blanks after it. In "A 1.0
      // 2.0" with "1.000" the span is 7, so 2 blanks are left to share, and only one on each side
      // is allowed.
      if (!best || std::abs(after - a) < std::abs(*best - a)) best = after;
    }
    return best;
  };
  const auto width = static_cast<std::int64_t>(text.size());
  const std::optional<std::int64_t> after = layout(width);
  if (!after) {
    ModelRow row{line, static_cast<std::int64_t>(end - begin)};
    // Tries each greater width up to the whole span and keeps the last that has a layout. A failed
    // shrink between tabs has no blanks in its span, so the room stays the item's own width.
    for (std::int64_t w = row.room + 1; w <= span; ++w)
      if (layout(w)) row.room = w;
    return row;
  }
  std::u16string result = line.substr(0, first);
  result.append(span - width - *after, u' ');
  result += text;
  result.append(*after, u' ');
  result += line.substr(last);
  return {result};
}

// Takes the lines by value, so the caller can still write the original ones to the file. Each
// edit's line must lie between 1 and the number of lines, as it is used as an index unchecked.
Ending model_run(std::vector<std::u16string> lines, const std::vector<Edit>& edits) {
  Ending ending;
  for (std::size_t i = 0; i < edits.size() && !ending.failed; ++i) {
    const ModelRow row = model_update(lines[edits[i].line - 1], edits[i].item, edits[i].text);
    if (!row.line || row.room >= 0) {
      ending.failed = i;
      ending.room = row.room;
    } else {
      lines[edits[i].line - 1] = *row.line;
    }
  }
  for (const std::u16string& line : lines) ending.bytes += utf16_to_utf8(line) + "\r\n";
  return ending;
}

// Makes files and edits from one seeded generator. Both functions draw from the same sequence, so
// a seed gives the same case again only if lines() and edits() are called in the same order.
class RandomFixedWidth {
 public:
  explicit RandomFixedWidth(std::uint32_t seed) : random_(seed) {}

  std::vector<std::u16string> lines() {
    static const char16_t* const kSolid[] = {u"RUE", u"\t", u"x=", u"1e", u"ab", u";"};
    std::vector<std::u16string> lines(1 + pick(3));
    for (std::u16string& line : lines) {
      for (int field = pick(5); field >= 0; --field) {
        // Some of these pieces hold digits or touch the next number directly, which gives items
        // bounded by a letter, a tab or a sign.
        if (pick(4) == 0) line += kSolid[pick(std::size(kSolid))];
        const std::u16string number = random_number(1 + pick(6));
        // Pads the number to a field of 0 to 8 columns. A number of 3 in a field of 8 gets five
        // blanks; one of 5 in a field of 2 gets none and may join the number before it.
        line.append(std::max(0, static_cast<int>(pick(9)) - static_cast<int>(number.size())),
                    u' ');
        line += number;
      }
      if (pick(4) == 0) line.append(pick(3), u' ');
    }
    return lines;
  }

  std::vector<Edit> edits(std::size_t lines) {
    std::vector<Edit> edits(1 + pick(6));
    for (Edit& edit : edits) {
      edit.line = 1 + pick(lines);
      // Usually one of the first three items; one time in five up to the eighth, which many lines
      // lack, so that missing items come up too.
      edit.item = 1 + pick(pick(5) == 0 ? 8 : 3);
      edit.text = pick(10) == 0 ? u"" : random_number(1 + pick(8));
      // A text of two items, or one with a blank in front, makes later edits of the line find
      // their items and blanks inside an earlier edit's text.
      if (pick(12) == 0) edit.text = pick(2) == 0 ? u"1 2" : u" 3";
    }
    return edits;
  }

 private:
  std::u16string random_number(std::int32_t width) {
    static const char16_t kChars[] = u"0123456789.-";
    std::u16string number;
    // 12 leaves out the string's terminating null. The result need not be a valid number, such as
    // "-.7-": only runs of these characters matter here.
    for (std::int32_t i = 0; i < width; ++i) number += kChars[pick(12)];
    return number;
  }

  // The count must not be 0, as it is the divisor; lines() makes at least one line, so edits() can
  // pass their number.
  std::int32_t pick(std::size_t count) { return static_cast<std::int32_t>(random_() % count); }

  std::mt19937 random_;
};

TEST(KeepColumnsTest, RandomFixedWidthFilesMatchTheModel) {
  const ShmDir dir;
  const std::filesystem::path file = dir / "para.txt";
  for (std::uint32_t seed = 1; seed <= 1500; ++seed) {
    RandomFixedWidth random(seed);
    const std::vector<std::u16string> lines = random.lines();
    const std::vector<Edit> edits = random.edits(lines.size());
    std::string bytes;
    for (const std::u16string& line : lines) bytes += utf16_to_utf8(line) + "\r\n";
    SCOPED_TRACE(::testing::Message() << "seed " << seed << ", file "
                                      << ::testing::PrintToString(bytes));
    Ending expected = model_run(lines, edits);
    write_bytes(file, bytes);
    EXPECT_EQ(one_by_one(file, edits), expected) << "row by row";
    write_bytes(file, bytes);
    EXPECT_EQ(in_one_pass(file, edits), expected) << "in one pass";
    // Stops at the first seed that fails, so that the trace shows one case instead of hundreds.
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
}  // namespace kelvane
