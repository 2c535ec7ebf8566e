// A rewrite keeps the file's own conventions: each line's own line end, and
// for new texts the encoding its bytes show; the options override both. Byte fixtures in, bytes out, through the rewrite of one row and the
// rewrite of a file's rows in one pass alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_plan.h"
#include "file_rewrite.h"
#include "file_update_rows.h"
#include "rewrite_waits.h"
#include "file_bytes.h"
#include "scratch_dir.h"

namespace kelvane {
namespace {

using testing::read_bytes;
using testing::ScratchDir;
using testing::write_bytes;

// Makes both waits return at once, so a case costs only its file operations. The waits'
// before_replacing is not overridden here and keeps what the base class does.
class NoWaits : public RewriteWaits {
 public:
  void let_events_run() override {}
  void wait_pacing_tick() override {}
};

// The options not set here keep their defaults, so a case built on this differs from a plain
// rewrite in its line ends alone.
RewriteOptions line_ends(LineEndChoice choice) {
  RewriteOptions options;
  options.line_ends = choice;
  return options;
}

RewriteOptions encoding(EncodingChoice choice) {
  RewriteOptions options;
  options.encoding = choice;
  return options;
}

class FileConventionsTest : public ::testing::Test {
 protected:
  // The file after one row, by file_update; the one-pass rewrite must agree.
  std::string after_row(const std::string& before, const LineChange& row,
                        const RewriteOptions& options) {
    // Replaces whatever the case before left in the file, so the order of the cases does not
    // matter.
    write_bytes(file_, before);
    file_update(system_files(), file_.string(), row.line, row.item, row.text, num_chars, waits_,
                CodePage::windows_1252(), options);
    std::string by_one_row = read_bytes(file_);
    // The first rewrite has already changed the file. Without the fixture put back, the second
    // would edit edited text, and with CR LF asked it would find no LF line ends left to change.
    write_bytes(file_, before);
    // The plan goes into a member because file_update returns nothing: a test that asks about
    // substituted characters reads it after this call.
    plan_ = file_update_rows(system_files(), file_.string(), std::vector<LineChange>{row}, num_chars, waits_,
                             CodePage::windows_1252(), options);
    // An EXPECT, since the ASSERT macros return without a value and do not compile in a function
    // that returns a string.
    EXPECT_EQ(read_bytes(file_), by_one_row) << "the rows in one pass";
    return by_one_row;
  }

  ScratchDir dir_;
  // Built from dir_, so it must stay declared after it.
  std::filesystem::path file_ = dir_ / "para.txt";
  NoWaits waits_;
  FilePlan plan_;
};

// The edited line is seldom the only one, and the whole file is compared, so a line end changed on
// an untouched line fails a case too. With CR LF asked, a last line without a line end gains one:
// "a 1" becomes "a 9\r\n".
TEST_F(FileConventionsTest, EveryLineKeepsItsLineEndUnlessCrLfIsAsked) {
  const RewriteOptions keep = line_ends(LineEndChoice::kKeepFileStyle);
  const RewriteOptions crlf = line_ends(LineEndChoice::kCrLf);
  const struct {
    const char* name;
    std::string before;
    LineChange row;
    RewriteOptions options;
    std::string after;
  } cases[] = {
      {"LF", "a 1\nb 2\n", {2, 1, u"9"}, keep, "a 1\nb 9\n"},
      {"CR LF", "a 1\r\nb 2\r\n", {2, 1, u"9"}, keep, "a 1\r\nb 9\r\n"},
      {"mixed, LF first", "a 1\nb 2\r\nc 3\r\n", {3, 1, u"9"}, keep, "a 1\nb 2\r\nc 9\r\n"},
      {"mixed, CR LF first", "a 1\r\nb 2\nc 3", {1, 1, u"9"}, keep, "a 9\r\nb 2\nc 3"},
      {"no line end", "a 1", {1, 1, u"9"}, keep, "a 9"},
      {"CR alone in a file without LF", "a 1\rb 2\rc 3\r", {2, 1, u"9"}, keep, "a 1\rb 9\rc 3\r"},
      {"a lone CR beside LFs is a byte of its line", "a 1\r2 3\n", {1, 3, u"9"}, keep, "a 1\r2 9\n"},
      {"a Ctrl+Z is a byte of its line", "a 1\x1A" "b 2", {1, 2, u"9"}, keep, "a 1\x1A" "b 9"},
      {"a Ctrl+Z starting a line keeps the rest of the file", "a 1\n\x1A" "b 2\nc 3\n", {3, 1, u"9"},
       keep, "a 1\n\x1A" "b 2\nc 9\n"},
      {"CR LF asked for an LF file", "a 1\nb 2\n", {2, 1, u"9"}, crlf, "a 1\r\nb 9\r\n"},
      {"CR LF asked for a file without line end", "a 1", {1, 1, u"9"}, crlf, "a 9\r\n"},
      {"CR LF asked for a file of CR line ends", "a 1\rb 2\r", {2, 1, u"9"}, crlf, "a 1\r\nb 9\r\n"},
      {"CR LF asked for mixed line ends", "a 1\nb 2\r\nc 3", {1, 1, u"9"}, crlf,
       "a 9\r\nb 2\r\nc 3\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(after_row(c.before, c.row, c.options), c.after);
  }
}

// The degree sign tells the encodings apart: B0 in Windows-1252, C2 B0 in UTF-8. The choice
// applies to the new text alone; bytes already in the file are expected back as they were, even
// where the two then differ.
TEST_F(FileConventionsTest, NewTextIsWrittenInTheFilesEncoding) {
  const RewriteOptions guess = encoding(EncodingChoice::kGuess);
  const RewriteOptions utf8 = encoding(EncodingChoice::kUtf8);
  const RewriteOptions cp1252 = encoding(EncodingChoice::kWindows1252);
  // Valid UTF-8 up to a byte beyond the first 256 KiB that the guess reads.
  const std::string long_tail = std::string(300 << 10, 'x') + "\n";
  const struct {
    const char* name;
    std::string before;
    std::u16string text;
    RewriteOptions options;
    std::string after;
    // Whether a question mark was written for a character the encoding cannot hold. A question
    // mark that the new text itself contains must not count, though the bytes in the file are the
    // same.
    bool substituted;
  } cases[] = {
      {"UTF-8 file", "T \xC2\xB0" "C 1\n", u"1.0\u00B0", guess,
       "T \xC2\xB0" "C 1.0\xC2\xB0\n", false},
      {"Windows-1252 file", "T \xB0" "C 1\n", u"1.0\u00B0", guess, "T \xB0" "C 1.0\xB0\n", false},
      {"ASCII file", "T 1\n", u"1.0\u00B0", guess, "T 1.0\xB0\n", false},
      {"invalid UTF-8 far into the file", "T \xC2\xB0 1\n" + long_tail + "\xB0\n", u"1.0\u00B0",
       guess, "T \xC2\xB0 1.0\xB0\n" + long_tail + "\xB0\n", false},
      {"a sequence cut short at the end", "T \xC2\xB0 1\n\xC2", u"1.0\u00B0", guess,
       "T \xC2\xB0 1.0\xB0\n\xC2", false},
      {"an overlong form", "T \xC0\xB0 1\n", u"1.0\u00B0", guess, "T \xC0\xB0 1.0\xB0\n", false},
      {"an ASCII text leaves the guess unmade", "T \xB0 1\n", u"2.5", guess, "T \xB0 2.5\n",
       false},
      {"UTF-8 asked for a Windows-1252 file", "T \xB0 1\n", u"1.0\u00B0", utf8,
       "T \xB0 1.0\xC2\xB0\n", false},
      {"Windows-1252 asked for a UTF-8 file", "T \xC2\xB0 1\n", u"1.0\u00B0", cp1252,
       "T \xC2\xB0 1.0\xB0\n", false},
      {"a character Windows-1252 lacks", "T 1\n", u"1.0\u2103", guess, "T 1.0?\n", true},
      {"the same character in UTF-8", "T \xC2\xB0 1\n", u"1.0\u2103", guess,
       "T \xC2\xB0 1.0\xE2\x84\x83\n", false},
      {"a character beyond 16 bits in UTF-8", "\xC2\xB0 1\n", u"1\U0001F600", guess,
       "\xC2\xB0 1\xF0\x9F\x98\x80\n", false},
      {"a lone surrogate in UTF-8", "\xC2\xB0 1\n", u"1\xD800", guess, "\xC2\xB0 1?\n", true},
      {"a question mark of its own", "T 1\n", u"1?", guess, "T 1?\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(after_row(c.before, {1, 1, c.text}, c.options), c.after);
    // Stops the test before rows[0] is read from an empty vector.
    ASSERT_EQ(plan_.rows.size(), 1u);
    EXPECT_EQ(plan_.rows[0].text_substituted, c.substituted);
  }
}

// A file's rows are written in the encoding of the file as it was, guessed
// from all of its bytes, a Ctrl+Z and what follows it included.
TEST_F(FileConventionsTest, OneGuessForAllRowsOfAFile) {
  // The only bytes beyond ASCII follow the Ctrl+Z. A guess that stopped there would see an ASCII
  // file and write the degree sign as B0 instead of C2 B0.
  const std::string before = "1 5\n\x1A\xC2\xB0\n";
  const struct {
    const char* name;
    std::vector<LineChange> rows;
    std::string after;
  } cases[] = {
      {"in one pass", {{1, 1, u"2"}, {1, 2, u"3\u00B0"}}, "2 3\xC2\xB0\n\x1A\xC2\xB0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_bytes(file_, before);
    // No options are passed, so this also checks that guessing is the default.
    const FilePlan plan = file_update_rows(system_files(), file_.string(), c.rows, num_chars, waits_);
    EXPECT_TRUE(plan.encoding.is_utf8());
    EXPECT_EQ(read_bytes(file_), c.after);
  }
}

}  // namespace
}  // namespace kelvane
