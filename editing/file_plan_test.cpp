// The plan of a file and its one-pass rewrite against the rows applied one
// by one with file_update: readable examples, then random files and rows.
#include "file_plan.h"

#include "file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "control_text.h"
#include "edit_errors.h"
#include "file_errors.h"
#include "file_rewrite.h"
#include "file_update_rows.h"
#include "forwarding_files.h"
#include "file_bytes.h"
#include "scratch_dir.h"
#include "utf.h"

namespace kelvane {
namespace {

using testing::read_bytes;
using testing::write_bytes;

// A scratch folder in memory where there is one: the rows one by one flush
// every rewrite to disk, and thousands of them must stay fast.
class FastScratchDir {
 public:
  FastScratchDir() {
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm"
                                                  : std::filesystem::temp_directory_path();
    std::string pattern = (base / "kelvane-plan-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  FastScratchDir(const FastScratchDir&) = delete;
  FastScratchDir& operator=(const FastScratchDir&) = delete;
  ~FastScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

LineReader reader_of(const std::filesystem::path& path, std::size_t buffer_size) {
  std::unique_ptr<ReadableFile> file;
  EXPECT_EQ(system_files().open_for_reading(path, file), 0) << path;
  return LineReader(std::move(file), path, "parameter file", buffer_size);
}

std::vector<RowOutcome> outcomes_of(const FilePlan& plan) {
  std::vector<RowOutcome> outcomes;
  for (const PlannedRow& row : plan.rows) outcomes.push_back(row.outcome);
  return outcomes;
}

std::vector<std::u16string> old_texts_of(const FilePlan& plan) {
  std::vector<std::u16string> texts;
  for (const PlannedRow& row : plan.rows) texts.push_back(row.old_text);
  return texts;
}

constexpr RowOutcome kApplied = RowOutcome::kApplied;
constexpr RowOutcome kMissing = RowOutcome::kMissingItem;
constexpr RowOutcome kNotReached = RowOutcome::kNotReached;
constexpr RowOutcome kControl = RowOutcome::kControlText;

TEST(FilePlanTest, OutcomesAndOldTextsFollowTheRowsInOrder) {
  const struct {
    const char* name;
    std::string file;
    std::vector<LineChange> rows;
    std::vector<RowOutcome> outcomes;
    std::vector<std::u16string> old_texts;
  } cases[] = {
      {"a text of two items shifts the items after it", "1 2\r\n",
       {{1, 1, u"3 4"}, {1, 3, u"5"}, {1, 2, u"6"}},
       {kApplied, kApplied, kApplied},
       {u"1", u"2", u"4"}},
      {"an empty text takes an item away", "1 2 3\r\n",
       {{1, 1, u""}, {1, 1, u"x"}, {1, 2, u"y"}},
       {kApplied, kApplied, kMissing},
       {u"1", u"2", u""}},
      {"a duplicate row sees the first one's text", "a 1\r\n",
       {{1, 1, u"5"}, {1, 1, u"5"}},
       {kApplied, kApplied},
       {u"1", u"5"}},
      {"line 0 and below are line 1", "7 8\r\n9\r\n",
       {{0, 2, u"1"}, {-3, 1, u"2"}},
       {kApplied, kApplied},
       {u"8", u"7"}},
      {"after a failing row nothing is reached", "1\r\n2\r\n",
       {{2, 1, u"9"}, {4, 1, u"9"}, {1, 1, u"9"}},
       {kApplied, kMissing, kNotReached},
       {u"2", u"", u""}},
      {"item 0 and an item past the last", "1 2\r\n",
       {{1, 0, u"9"}, {1, 1, u"9"}},
       {kMissing, kNotReached},
       {u"", u""}},
      {"a Ctrl+Z is a byte of its line, and the lines after it stay", "1\r\n\x1A" "2\r\n3\n",
       {{1, 1, u"9"}, {2, 1, u"8"}, {3, 1, u"7"}},
       {kApplied, kApplied, kApplied},
       {u"1", u"2", u"3"}},
      {"a lone CR separates the numbers of a line", "1\r2 3\r\n",
       {{1, 1, u"x"}, {1, 1, u"y"}},
       {kApplied, kApplied},
       {u"1", u"2"}},
      {"CR alone ends the lines of a file without LF", "a 1\rb 2\rc 3\r",
       {{2, 1, u"9"}, {3, 1, u"8"}, {4, 1, u"7"}},
       {kApplied, kApplied, kMissing},
       {u"2", u"3", u""}},
      {"a new text with a line break fails, and no row after it is reached", "1 2\r\n",
       {{1, 1, u"9"}, {1, 2, u"3\n4"}, {1, 1, u"5"}},
       {kApplied, kControl, kNotReached},
       {u"1", u"", u""}},
      {"a TAB is no control character here", "1 2\r\n",
       {{1, 1, u"3\t4"}, {1, 3, u"5"}},
       {kApplied, kApplied},
       {u"1", u"2"}},
  };
  const FastScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_bytes(dir / "para.txt", c.file);
    const FilePlan plan = plan_file(system_files(), (dir / "para.txt").string(), c.rows, num_chars);
    EXPECT_EQ(outcomes_of(plan), c.outcomes);
    EXPECT_EQ(old_texts_of(plan), c.old_texts);
  }
}

// A row past the end says how many lines the file has, read with the
// file's last line ending or without one.
TEST(FilePlanTest, ARowPastTheEndKnowsTheFilesLines) {
  const struct {
    const char* name;
    std::string file;
    std::int32_t line;
    std::int64_t file_lines;  // -1: the line is there
  } cases[] = {
      {"far past the end", "1\n2\n3\n4\n", 9, 4},
      {"just past the end", "1\n2\n3\n4\n", 5, 4},
      {"just past a last line without its end", "1\n2", 3, 2},
      {"an empty last line is a line", "1\n\n", 2, -1},
      {"an empty file", "", 1, 0},
      {"a line that is there without the item", "1\n2\n", 2, -1},
  };
  const FastScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_bytes(dir / "para.txt", c.file);
    const std::vector<LineChange> rows{{c.line, 2, u"9"}};
    const FilePlan plan = plan_file(system_files(), (dir / "para.txt").string(), rows, num_chars);
    EXPECT_EQ(plan.rows.at(0).outcome, kMissing);
    EXPECT_EQ(plan.rows.at(0).file_lines, c.file_lines);
  }
}

TEST(FilePlanTest, LongItemsAreCutForReadingButReplacedWhole) {
  const FastScratchDir dir;
  const std::string long_item(FilePlan::kOldTextLimit + 10, '7');
  write_bytes(dir / "para.txt", "a " + long_item + " b 1\r\n");
  const std::vector<LineChange> rows = {{1, 1, u"x" + std::u16string(5000, u'5') + u"x"},
                                       {1, 1, u"2"}};
  const FilePlan plan = plan_file(system_files(), (dir / "para.txt").string(), rows, num_chars);
  EXPECT_EQ(plan.rows[0].old_text, std::u16string(FilePlan::kOldTextLimit, u'7'));
  EXPECT_TRUE(plan.rows[0].old_text_cut);
  EXPECT_EQ(plan.rows[1].old_text, std::u16string(FilePlan::kOldTextLimit, u'5'));
  EXPECT_TRUE(plan.rows[1].old_text_cut);
  SleepWaits no_pause{std::chrono::milliseconds(0)};
  file_update_rows(system_files(), (dir / "para.txt").string(), rows, num_chars, no_pause);
  EXPECT_EQ(read_bytes(dir / "para.txt"), "a x2x b 1\r\n");
}

// Counts the rewrites by their pacing waits.
class CountingWaits : public RewriteWaits {
 public:
  void let_events_run() override {}
  void wait_pacing_tick() override { ++rewrites; }
  int rewrites = 0;
};

TEST(FileUpdateRowsTest, OneRewriteForAllRowsAndNoneWhenTheFirstFails) {
  const struct {
    const char* name;
    std::vector<LineChange> rows;
    std::string after;
    int rewrites;
    std::optional<std::int32_t> failed_line;
  } cases[] = {
      {"every row applies", {{1, 1, u"5"}, {2, 2, u"6"}, {1, 1, u"7"}}, "7 2\n3 6", 1, {}},
      {"a later row fails", {{2, 1, u"5"}, {3, 1, u"6"}, {1, 1, u"7"}}, "1 2\n5 4", 1, 3},
      {"the first row fails", {{1, 3, u"5"}, {1, 1, u"6"}}, "1 2\n3 4", 0, 1},
      {"no rows", {}, "1 2\n3 4", 0, {}},
  };
  const FastScratchDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_bytes(dir / "para.txt", "1 2\n3 4");
    CountingWaits waits;
    std::optional<std::int32_t> failed_line;
    try {
      file_update_rows(system_files(), (dir / "para.txt").string(), c.rows, num_chars, waits);
    } catch (const MissingItemError& error) {
      failed_line = error.line();
    }
    EXPECT_EQ(failed_line, c.failed_line);
    EXPECT_EQ(read_bytes(dir / "para.txt"), c.after);
    EXPECT_EQ(waits.rewrites, c.rewrites);
    EXPECT_FALSE(std::filesystem::exists(dir / "newpara.txt"));
  }
}

// Counts the openings for reading, and runs `before_open` (once) before the
// next one.
class CountingOpens : public ForwardingFiles {
 public:
  CountingOpens() : ForwardingFiles(system_files()) {}
  int open_for_reading(const std::filesystem::path& path, std::unique_ptr<ReadableFile>& file) override {
    ++opens;
    if (before_open) std::exchange(before_open, nullptr)();
    return ForwardingFiles::open_for_reading(path, file);
  }
  int opens = 0;
  std::function<void()> before_open;
};

// What the one pass over `file` writes for `plan` (without its texts): line
// by line, or with `by_offsets`, the bytes between edits copied by the
// plan's line starts.
std::string planned_copy_bytes(const std::filesystem::path& file, const std::filesystem::path& copy,
                               const FilePlan& plan, const RewriteOptions& options, std::size_t buffer_size,
                               bool by_offsets) {
  LineReader in = reader_of(file, buffer_size);
  std::filesystem::remove(copy);
  std::unique_ptr<WritableFile> copy_file;
  EXPECT_EQ(system_files().create_exclusive(copy, 0600, copy_file), 0) << copy;
  LineWriter out(std::move(copy_file), copy, "copy", 7);
  out.set_writes_crlf(options.line_ends == LineEndChoice::kCrLf);
  // As a rewrite carries out the check's plan: without the texts.
  FilePlan kept = plan;
  kept.keep_for_rewrite();
  if (by_offsets) {
    kept.read_from = stamp_of(in.status());
    write_planned_copy_by_offsets(in, out, kept, num_chars, CodePage::windows_1252(), file);
  } else {
    write_planned_copy(in, out, kept, num_chars, CodePage::windows_1252(), file);
  }
  out.commit();
  return read_bytes(copy);
}

// The bytes between edits copied by the plan's line starts come out as the
// line by line copy writes them, whatever ends the lines and wherever the
// reader's buffer ends (a CR held back at its end included).
TEST(FilePlanTest, ACopyByLineStartsWritesTheSameBytes) {
  const struct {
    const char* name;
    std::string file;
    std::vector<LineChange> rows;
    RewriteOptions options;
  } cases[] = {
      {"LF", "1 2\n3 4\n5 6\n7 8\n", {{2, 2, u"70"}, {4, 1, u"9"}}, {}},
      {"CR LF", "1 2\r\n3 4\r\n5 6\r\n7 8\r\n", {{3, 2, u"77"}}, {}},
      {"CR alone", "1 2\r3 4\r5 6\r7 8\r", {{2, 1, u"0"}, {4, 2, u"8.5"}}, {}},
      {"no final line end", "1 2\n3 4\n5 6", {{3, 2, u"9"}}, {}},
      {"first and last line", "1 2\n3 4\n5 6\n", {{1, 1, u"11"}, {3, 2, u"5"}}, {}},
      {"mixed ends", "1 2\r\n3 4\n5 6\r9\n7 8", {{2, 2, u"6"}, {4, 2, u"0"}}, {}},
      {"keeping columns", "1    2    3\n4    5    6\n7    8    9\n", {{2, 2, u"333"}},
       RewriteOptions{.keep_columns = true}},
      {"every line in CR LF", "1 2\n3 4\n5 6", {{2, 2, u"4"}}, RewriteOptions{.line_ends = LineEndChoice::kCrLf}},
      {"a non-ASCII text", "1 2\n\xe9 3 4\n5 6\n", {{2, 2, u"\u00e9"}}, {}},
      {"an exponent", "1 2\n3 4E+05 6\n", {{2, 2, u"1.5"}}, {}},
  };
  const FastScratchDir dir;
  const std::filesystem::path file = dir / "para.txt";
  const std::filesystem::path copy = dir / "copy.txt";
  for (const auto& c : cases) {
    write_bytes(file, c.file);
    LineReader plan_in = reader_of(file, LineReader::kDefaultBufferSize);
    const FilePlan plan = plan_file(plan_in, c.rows, num_chars, CodePage::windows_1252(), c.options);
    ASSERT_TRUE(plan.changes_file()) << c.name;
    for (const std::size_t buffer : {std::size_t{2}, std::size_t{3}, std::size_t{4}, std::size_t{5}, LineReader::kDefaultBufferSize}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", buffer " << buffer);
      EXPECT_EQ(planned_copy_bytes(file, copy, plan, c.options, buffer, true),
                planned_copy_bytes(file, copy, plan, c.options, buffer, false));
    }
  }
}

// A file changed after its plan was read, to the same size: the plan's line
// starts would miss its lines, so the rewrite plans it again.
TEST(FileUpdatePlannedTest, AFileChangedToTheSameSizeIsPlannedAgain) {
  const FastScratchDir dir;
  const std::filesystem::path file = dir / "para.txt";
  const std::vector<LineChange> rows{{3, 2, u"7"}};
  write_bytes(file, "1 2\n33 4\n5 6\n");
  FilePlan plan = plan_file(system_files(), file.string(), rows, num_chars);
  plan.keep_for_rewrite();
  write_bytes(file, "11 2\n3 4\n5 6\n");
  CountingOpens files;
  CountingWaits waits;
  file_update_planned(files, file.string(), rows, plan, num_chars, waits, CodePage::windows_1252(), {});
  EXPECT_EQ(read_bytes(file), "11 2\n3 4\n5 7\n");
  EXPECT_EQ(files.opens, 2);
}

// The check's plan, kept without its texts, is carried out while the file
// is the one it was read from; a file changed since is planned again, and
// one changed as the rewrite opens it is left alone.
TEST(FileUpdatePlannedTest, CarriesOutThePlanOfTheFileAsItWasRead) {
  const std::string before = "a 1 2\r\nb 3 4\r\n";
  const std::vector<LineChange> rows{{2, 2, u"7"}, {1, 1, u"5"}};
  const FastScratchDir dir;
  const std::filesystem::path file = dir / "para.txt";
  const auto write_elsewhere_and_rename = [&](const std::string& bytes) {
    write_bytes(dir / "other.txt", bytes);
    std::filesystem::rename(dir / "other.txt", file);
  };
  const struct {
    const char* name;
    std::function<void()> after_plan;    // before the rewrite looks at the file
    std::function<void()> as_it_opens;   // between that look and the rewrite's opening
    std::string after;
    int opens;  // for reading, by the rewrite
    bool changed_error;
    bool missing_error;
  } cases[] = {
      {"as read", nullptr, nullptr, "a 5 2\r\nb 3 7\r\n", 1, false, false},
      {"written in place since", [&] { write_bytes(file, "a 1 2 3\r\nb 3 4\r\n"); }, nullptr,
       "a 5 2 3\r\nb 3 7\r\n", 2, false, false},
      {"replaced by the same bytes", [&] { write_elsewhere_and_rename(before); }, nullptr,
       "a 5 2\r\nb 3 7\r\n", 2, false, false},
      {"its item gone since", [&] { write_bytes(file, "a 1 2\r\nb 3\r\n"); }, nullptr,
       "a 1 2\r\nb 3\r\n", 2, false, true},
      {"changed as the rewrite opens it", nullptr, [&] { write_elsewhere_and_rename("a 9 9\r\nb 9 9\r\n"); },
       "a 9 9\r\nb 9 9\r\n", 1, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_bytes(file, before);
    FilePlan plan = plan_file(system_files(), file.string(), rows, num_chars);
    plan.keep_for_rewrite();
    if (c.after_plan) c.after_plan();
    CountingOpens files;
    files.before_open = c.as_it_opens;
    CountingWaits waits;
    bool changed_error = false;
    bool missing_error = false;
    try {
      file_update_planned(files, file.string(), rows, plan, num_chars, waits, CodePage::windows_1252(), {});
    } catch (const FileChangedError&) {
      changed_error = true;
    } catch (const MissingItemError&) {
      missing_error = true;
    }
    EXPECT_EQ(read_bytes(file), c.after);
    EXPECT_EQ(files.opens, c.opens);
    EXPECT_EQ(changed_error, c.changed_error);
    EXPECT_EQ(missing_error, c.missing_error);
    // No new file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / ""), std::filesystem::directory_iterator()), 1);
  }
}

// A row changes one item of one line: a text that would add or remove lines
// (or end the file) fails that row, and the file keeps the rows before it.
TEST(FileUpdateRowsTest, AControlCharacterInANewTextFailsItsRow) {
  const std::string before = "a 1 2\r\nb 3 4\r\n";
  const struct {
    const char* name;
    std::u16string control;
    const char* named;  // how the message names it
  } cases[] = {
      {"LF", u"\n", "a line feed (LF)"},
      {"CR", u"\r", "a carriage return (CR)"},
      {"CR LF", u"\r\n", "a carriage return (CR)"},
      {"NUL", std::u16string(1, u'\0'), "a NUL"},
      {"Ctrl+Z", u"\x1A", "Ctrl+Z (end of file)"},
      {"BEL", u"\x07", "control character 0x07"},
      {"ESC", u"\x1B", "control character 0x1B"},
      {"unit separator", u"\x1F", "control character 0x1F"},
  };
  const FastScratchDir dir;
  const std::string fn = (dir / "para.txt").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string evil = u"7" + c.control + u"evil 5";
    for (const bool earlier_row : {false, true}) {
      write_bytes(dir / "para.txt", before);
      std::vector<LineChange> rows{{1, 1, evil}, {2, 1, u"8"}};
      if (earlier_row) rows = {{1, 2, u"6"}, {2, 1, evil}, {2, 2, u"9"}};
      CountingWaits waits;
      try {
        file_update_rows(system_files(), fn, rows, num_chars, waits);
        ADD_FAILURE() << "the row went through";
      } catch (const ControlTextError& error) {
        EXPECT_EQ(error.line(), earlier_row ? 2 : 1);
        EXPECT_EQ(error.item(), 1);
        EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
        EXPECT_EQ(std::string(error.what()).find_first_of("\r\n"), std::string::npos);
      }
      EXPECT_EQ(read_bytes(dir / "para.txt"), earlier_row ? "a 1 6\r\nb 3 4\r\n" : before);
      EXPECT_EQ(waits.rewrites, earlier_row ? 1 : 0);
      // A single row is refused alike.
      write_bytes(dir / "para.txt", before);
      EXPECT_THROW(file_update(system_files(), fn, 1, 1, evil, num_chars, waits), ControlTextError);
      EXPECT_EQ(read_bytes(dir / "para.txt"), before);
    }
  }
  // A TAB sits between items like a blank.
  write_bytes(dir / "para.txt", before);
  CountingWaits waits;
  const std::vector<LineChange> tab{{1, 1, u"7\t5"}, {1, 3, u"6"}};
  file_update_rows(system_files(), fn, tab, num_chars, waits);
  EXPECT_EQ(read_bytes(dir / "para.txt"), "a 7\t5 6\r\nb 3 4\r\n");
}

// --- Random files and rows against the rows one by one ---

// A line as the rules read it: its bytes, and the bytes that end it.
struct ModelLine {
  std::string bytes;
  std::string end;
};

// The rules read literally: an LF ends a line, with a CR just before it; in
// a file without LF a CR ends a line; every other byte is its line's.
std::vector<ModelLine> model_lines(const std::string& bytes) {
  const bool cr_ends_lines = bytes.find('\n') == std::string::npos;
  std::vector<ModelLine> lines;
  ModelLine line;
  for (std::size_t pos = 0; pos < bytes.size(); ++pos) {
    const bool crlf = bytes[pos] == '\r' && pos + 1 < bytes.size() && bytes[pos + 1] == '\n';
    if (bytes[pos] == '\n' || crlf || (bytes[pos] == '\r' && cr_ends_lines)) {
      line.end = crlf ? "\r\n" : std::string(1, bytes[pos]);
      pos += crlf ? 1 : 0;
      lines.push_back(std::move(line));
      line = {};
    } else {
      line.bytes += bytes[pos];
    }
  }
  if (!line.bytes.empty()) lines.push_back(std::move(line));
  return lines;
}

// Line `line` (from 1) of `bytes`, "" past the end.
std::string model_line(const std::string& bytes, std::int64_t line) {
  const std::vector<ModelLine> lines = model_lines(bytes);
  return line <= static_cast<std::int64_t>(lines.size()) ? lines[line - 1].bytes : "";
}

// The text of item `item` in `line`, by the plain definition of an item.
std::u16string model_item(const std::string& line, std::int32_t item) {
  const std::u16string text = CodePage::windows_1252().decode(line);
  std::int32_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!is_member(num_chars, text[i]) || (i > 0 && is_member(num_chars, text[i - 1]))) continue;
    std::size_t end = i;
    while (end < text.size() && is_member(num_chars, text[end])) ++end;
    if (++seen == item) return text.substr(i, end - i);
  }
  return u"";
}

// The encoding the rows are written in: as asked, or for a guess, UTF-8
// where a new text needs it and the file as it was is UTF-8 with a non-ASCII
// byte (well-formed exactly when it converts back to the same bytes).
EncodingChoice model_encoding(const std::string& bytes, const std::vector<LineChange>& rows,
                              EncodingChoice choice) {
  if (choice != EncodingChoice::kGuess) return choice;
  const bool non_ascii_text = std::any_of(rows.begin(), rows.end(), [](const LineChange& row) {
    return std::any_of(row.text.begin(), row.text.end(), [](char16_t c) { return c > 0x7F; });
  });
  const bool utf8_file = utf16_to_utf8(utf8_to_utf16(bytes)) == bytes &&
                         std::any_of(bytes.begin(), bytes.end(), [](char c) { return c < 0; });
  return non_ascii_text && utf8_file ? EncodingChoice::kUtf8 : EncodingChoice::kWindows1252;
}

struct RowByRow {
  std::string bytes;                   // the file after the rows one by one
  std::optional<std::size_t> failed;   // the row that raised MissingItemError or ControlTextError
  bool control_text = false;           // it was ControlTextError
  std::vector<std::u16string> old_texts;
};

// The rows one by one, each in the encoding settled for the file as it was.
RowByRow apply_one_by_one(const std::filesystem::path& file, const std::vector<LineChange>& rows,
                          const RewriteOptions& options) {
  SleepWaits no_pause{std::chrono::milliseconds(0)};
  RewriteOptions settled = options;
  settled.encoding = model_encoding(read_bytes(file), rows, options.encoding);
  RowByRow result;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string before = read_bytes(file);
    try {
      file_update(system_files(), file.string(), rows[i].line, rows[i].item, rows[i].text, num_chars, no_pause,
                  CodePage::windows_1252(), settled);
    } catch (const MissingItemError&) {
      result.failed = i;
      break;
    } catch (const ControlTextError&) {
      result.failed = i;
      result.control_text = true;
      break;
    }
    result.old_texts.push_back(model_item(model_line(before, std::max(rows[i].line, 1)),
                                          rows[i].item));
  }
  result.bytes = read_bytes(file);
  return result;
}

// Where item `item` of `line` begins and ends, by bytes: Windows-1252 and
// UTF-8 alike spell the members in ASCII, and no other byte is one.
std::optional<std::pair<std::size_t, std::size_t>> model_item_bytes(const std::string& line,
                                                                    std::int32_t item) {
  const auto member = [&](std::size_t i) { return is_member(num_chars, static_cast<unsigned char>(line[i])); };
  std::int32_t seen = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (!member(i) || (i > 0 && member(i - 1))) continue;
    std::size_t end = i;
    while (end < line.size() && member(end)) ++end;
    if (++seen == item) return std::make_pair(i, end);
  }
  return std::nullopt;
}

// The file the rows one by one must leave, worked out on the model's lines:
// every byte but the items the rows replace, every line end as it was (or CR
// LF for every line once a row has rewritten the file with --crlf).
std::string model_rewrite(const std::string& bytes, const std::vector<LineChange>& rows,
                          const RewriteOptions& options) {
  const EncodingChoice choice = model_encoding(bytes, rows, options.encoding);
  const TextEncoding encoding =
      choice == EncodingChoice::kUtf8 ? TextEncoding::utf8() : TextEncoding(CodePage::windows_1252());
  std::vector<ModelLine> lines = model_lines(bytes);
  bool rewritten = false;
  for (const LineChange& row : rows) {
    const std::size_t at = static_cast<std::size_t>(std::max(row.line, 1)) - 1;
    if (control_character(row.text) || row.item < 1 || at >= lines.size()) break;
    const auto item = model_item_bytes(lines[at].bytes, row.item);
    if (!item) break;
    bool substituted = false;
    lines[at].bytes.replace(item->first, item->second - item->first, encoding.encode(row.text, substituted));
    rewritten = true;
  }
  if (!rewritten) return bytes;
  std::string out;
  for (const ModelLine& line : lines)
    out += line.bytes + (options.line_ends == LineEndChoice::kCrLf ? std::string("\r\n") : line.end);
  return out;
}

class RandomCase {
 public:
  explicit RandomCase(std::uint32_t seed) : random_(seed) {}

  // Lines ended in LF, in CR LF, in both mixed, or in CR alone (then no LF
  // anywhere); lone CRs and Ctrl+Z inside lines and starting them (\032 is
  // Ctrl+Z in octal, which a digit may follow).
  std::string file() {
    static const char* const kPieces[] = {"1",   "-2.5", "42", "ab", " ",        "x3",
                                          "\t",  "1e-5", "..", "\x96", "\xC2\xB0", "7 8",
                                          "\r",  "\x1A", "\n", "\r\n", "\r\r", "\0325"};
    static const char* const kEnds[] = {"\n", "\r\n", nullptr, "\r"};
    const int style = pick(std::size(kEnds));
    const bool cr_alone = style == 3;
    std::string bytes;
    lines_ = pick(7);
    for (int line = 0; line < lines_; ++line) {
      for (int piece = pick(7); piece > 0; --piece) {
        bytes += kPieces[pick(std::size(kPieces))];
        if (pick(3) != 0) bytes += ' ';
      }
      bytes += kEnds[style] != nullptr ? kEnds[style] : kEnds[pick(2)];
    }
    if (pick(3) == 0) bytes += kPieces[pick(std::size(kPieces))];  // no final line end
    // A file of CR line ends holds no LF, or its CRs would be bytes of lines.
    if (cr_alone) std::erase(bytes, '\n');
    return bytes;
  }

  // Mostly rows that can apply, so that many cases reach their later rows.
  std::vector<LineChange> rows() {
    static const char16_t* const kTexts[] = {u"9",     u"",        u"3 4", u"a",
                                             u"-7.5",  u"1-2",     u"x 5 6 y", u"8",
                                             u"\u22121", u"1.0\u00B0", u"2\t3"};
    std::vector<LineChange> rows(1 + pick(8));
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (i > 0 && pick(5) == 0) {
        rows[i] = rows[pick(i)];  // a duplicate row
        continue;
      }
      rows[i].line = pick(12) == 0 ? pick(3) - 1                  // 0 and below
                     : pick(12) == 0 ? lines_ + 1 + pick(2)       // beyond the end
                                     : 1 + pick(std::max(lines_, 1));
      rows[i].item = pick(15) == 0 ? pick(2) - 1 : 1 + pick(pick(4) == 0 ? 5 : 2);
      rows[i].text = kTexts[pick(std::size(kTexts))];
      if (pick(25) == 0) {
        static const std::u16string kControlTexts[] = {u"1\n2", std::u16string(1, u'\x1A') + u"3",
                                                       u"4\r", u"5\x07",
                                                       std::u16string(u"6\0", 2)};
        rows[i].text = kControlTexts[pick(std::size(kControlTexts))];
      }
    }
    return rows;
  }

  RewriteOptions options() {
    static const EncodingChoice kChoices[] = {EncodingChoice::kGuess, EncodingChoice::kGuess,
                                              EncodingChoice::kUtf8, EncodingChoice::kWindows1252};
    RewriteOptions options;
    if (pick(4) == 0) options.line_ends = LineEndChoice::kCrLf;
    options.encoding = kChoices[pick(std::size(kChoices))];
    return options;
  }

  std::size_t buffer_size() {
    static const std::size_t kSizes[] = {1, 2, 3, 5, 4096};
    return kSizes[pick(std::size(kSizes))];
  }

 private:
  std::int32_t pick(std::size_t count) {
    return static_cast<std::int32_t>(random_() % count);
  }

  std::mt19937 random_;
  int lines_ = 0;
};

void expect_plan_matches(const FilePlan& plan, const RowByRow& expected,
                         const std::vector<LineChange>& rows, bool utf8) {
  EXPECT_EQ(plan.encoding.is_utf8(), utf8);
  ASSERT_EQ(plan.rows.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "row " << i);
    const RowOutcome want = expected.failed && i > *expected.failed ? kNotReached
                            : expected.failed != i                  ? kApplied
                            : expected.control_text                 ? kControl
                                                                    : kMissing;
    EXPECT_EQ(plan.rows[i].outcome, want);
    if (want != kApplied) continue;
    EXPECT_EQ(plan.rows[i].old_text, expected.old_texts[i]);
    // U+2212 is the one character of the texts that Windows-1252 lacks.
    EXPECT_EQ(plan.rows[i].text_substituted,
              !utf8 && rows[i].text.find(u'\u2212') != std::u16string::npos);
  }
}

TEST(FilePlanTest, RandomRowsMatchTheRowsOneByOne) {
  const FastScratchDir dir;
  const std::filesystem::path file = dir / "para.txt";
  const std::filesystem::path copy = dir / "copy.txt";
  SleepWaits no_pause{std::chrono::milliseconds(0)};
  for (std::uint32_t seed = 1; seed <= 2000; ++seed) {
    RandomCase random(seed);
    const std::string bytes = random.file();
    const std::vector<LineChange> rows = random.rows();
    const RewriteOptions options = random.options();
    SCOPED_TRACE(::testing::Message() << "seed " << seed << ", file "
                                      << ::testing::PrintToString(bytes));
    write_bytes(file, bytes);
    const RowByRow expected = apply_one_by_one(file, rows, options);
    // Every byte but the items the rows replace, as the rules read the file.
    ASSERT_EQ(expected.bytes, model_rewrite(bytes, rows, options));

    write_bytes(file, bytes);
    LineReader plan_in = reader_of(file, random.buffer_size());
    const FilePlan plan =
        plan_file(plan_in, rows, num_chars, CodePage::windows_1252(), options);
    expect_plan_matches(plan, expected, rows,
                        model_encoding(bytes, rows, options.encoding) == EncodingChoice::kUtf8);

    // The one pass, read through a small buffer so that items span pieces,
    // line by line and by the plan's line starts.
    if (plan.changes_file()) {
      for (const bool by_offsets : {false, true})
        EXPECT_EQ(planned_copy_bytes(file, copy, plan, options, random.buffer_size(), by_offsets), expected.bytes);
    }

    // The whole rewrite, with the error the rows one by one stop with.
    std::optional<std::pair<std::int32_t, std::int32_t>> error_at;  // line, item
    try {
      file_update_rows(system_files(), file.string(), rows, num_chars, no_pause, CodePage::windows_1252(),
                       options);
    } catch (const MissingItemError& error) {
      EXPECT_FALSE(expected.control_text);
      error_at.emplace(error.line(), error.item());
    } catch (const ControlTextError& error) {
      EXPECT_TRUE(expected.control_text);
      error_at.emplace(error.line(), error.item());
    }
    ASSERT_EQ(error_at.has_value(), expected.failed.has_value());
    if (error_at) {
      const LineChange& row = rows[*expected.failed];
      EXPECT_EQ(*error_at, std::make_pair(std::max(row.line, 1), row.item));
    }
    EXPECT_EQ(read_bytes(file), expected.bytes);
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
}  // namespace kelvane
