// The capture and the warnings a session gives around its check: a capture
// applied after the run puts every changed item back, byte for byte.
#include "capture.h"

#include <gtest/gtest.h>

#include <sstream>

#include "file_bytes.h"
#include "run_test_kit.h"
#include "scratch_dir.h"

namespace kelvane {
namespace {

struct Files {
  std::string crop, soil, odd;
};

Files files_ending(const std::string& end) {
  // The odd name needs quoting and starts as a spreadsheet formula would;
  // its file has no line end at all, and the soil file mixes line ends.
  return {"crop parameters" + end + "TBASE 8.0" + end + "RUE 1.25 -0.5" + end,
          "soil\n" + std::string("DEPTH 0120") + end, "v -3"};
}

const char* const kOdd = "=s,\"q\".par";

const std::vector<TableRow> kRows{{"crop.par", 2, 1, "9.5"}, {"soil.par", 2, 1, "80"},
                                  {"crop.par", 3, 2, "0.7"}, {kOdd, 1, 1, "4"},
                                  {"crop.par", 3, 1, "1.3"}, {"soil.par", 2, 1, "85"}};

// In run order (files by first row, rows by line and item), every text as
// the file held it before the run; both rows of the one item alike.
const std::string kCapture =
    "fname,line,item,cntnt\r\n"
    "crop.par,2,1,8.0\r\n"
    "crop.par,3,1,1.25\r\n"
    "crop.par,3,2,-0.5\r\n"
    "soil.par,2,1,0120\r\n"
    "soil.par,2,1,0120\r\n"
    "\"=s,\"\"q\"\".par\",1,1,-3\r\n";

TEST(Capture, UndoesTheRunByteForByte) {
  for (const std::string end : {"\n", "\r\n"}) {
    SCOPED_TRACE(end == "\n" ? "LF" : "CR LF");
    testing::ScratchDir dir;
    const InFolder in_folder(dir.file(""));
    const Files before = files_ending(end);
    dir.write("crop.par", before.crop);
    dir.write("soil.par", before.soil);
    dir.write(kOdd, before.odd);
    write_change_table("plan.sqlite", kRows);
    std::ostringstream warnings;
    FileRun run("plan.sqlite");
    run.warnings = &warnings;
    run.request.capture_path = "plan.csv";
    run.go();
    EXPECT_EQ(testing::read_bytes("plan.csv"), kCapture);
    EXPECT_EQ(testing::read_bytes("soil.par"), std::string("soil\nDEPTH 85").append(end));
    EXPECT_EQ(warnings.str(),
              "kelvane: warning: soil.par line 2 item 1: 2 rows with different texts (\"80\", \"85\"); "
              "the last one is applied\n");

    FileRun undo("plan.csv");
    undo.warnings = &warnings;
    undo.go();
    EXPECT_EQ(testing::read_bytes("crop.par"), before.crop);
    EXPECT_EQ(testing::read_bytes("soil.par"), before.soil);
    EXPECT_EQ(testing::read_bytes(kOdd), before.odd);
  }
}

TEST(Capture, DryRunCapturesAndChangesNothing) {
  testing::ScratchDir dir;
  const InFolder in_folder(dir.file(""));
  const Files before = files_ending("\r\n");
  dir.write("crop.par", before.crop);
  dir.write("soil.par", before.soil);
  dir.write(kOdd, before.odd);
  // A row whose item is missing has no line, and the others are captured
  // all the same.
  std::vector<TableRow> rows = kRows;
  rows.emplace_back("crop.par", 9, 1, "9");
  write_change_table("plan.sqlite", rows);
  std::ostringstream warnings;
  FileRun run("plan.sqlite");
  run.warnings = &warnings;
  run.request.capture_path = "plan.csv";
  EXPECT_THROW(run.dry(), std::runtime_error);
  EXPECT_EQ(testing::read_bytes("plan.csv"), kCapture);
  EXPECT_EQ(testing::read_bytes("crop.par"), before.crop);
  EXPECT_EQ(testing::read_bytes("soil.par"), before.soil);
  for (const char* name : {"crop.par.bak", "soil.par.bak"}) EXPECT_FALSE(std::filesystem::exists(name)) << name;
  // The dry run warns as the run would.
  EXPECT_NE(warnings.str().find("soil.par line 2 item 1: 2 rows with different texts"), std::string::npos);
}

// The capture holds the file as it is: an `expect` the file no longer
// matches fails the row, not its line in the capture.
TEST(Capture, RowsWithAnExpectColumnAreCapturedWhateverTheyExpect) {
  const struct {
    const char* name;
    const char* expect;  // of the row for crop.par line 2
    bool fails;
  } cases[] = {
      {"as expected", "8.0", false},
      {"drifted", "7.0", true},
      {"nothing expected", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchDir dir;
    const InFolder in_folder(dir.file(""));
    dir.write("crop.par", "crop\r\nTBASE 8.0\r\nRUE 1.25 -0.5\r\n");
    dir.write("plan.csv", std::string("fname,line,item,cntnt,expect\r\ncrop.par,2,1,9.5,") + c.expect +
                              "\r\ncrop.par,3,2,0.7,-0.5\r\n");
    FileRun run("plan.csv");
    run.request.capture_path = "capture.csv";
    if (c.fails) EXPECT_THROW(run.dry(), std::runtime_error);
    else run.dry();
    EXPECT_EQ(testing::read_bytes("capture.csv"),
              "fname,line,item,cntnt\r\ncrop.par,2,1,8.0\r\ncrop.par,3,2,-0.5\r\n");
  }
}

TEST(TableWarnings, DuplicatesWithDifferentTextsAndEmptyTables) {
  const struct {
    const char* name;
    std::vector<TableRow> rows;
    std::string warnings;
  } cases[] = {
      {"no rows", {}, "kelvane: nothing was changed: table \"plan\" has no rows\n"},
      {"alike duplicates say nothing", {{"a.par", 1, 1, "5"}, {"a.par", 1, 1, "5"}}, ""},
      {"other items or files say nothing", {{"a.par", 1, 1, "5"}, {"a.par", 1, 2, "6"}, {"b.par", 1, 1, "7"}}, ""},
      {"three rows",
       {{"a.par", 1, 1, "5"}, {"a.par", 1, 1, "6"}, {"a.par", 1, 1, "5"}},
       "kelvane: warning: a.par line 1 item 1: 3 rows with different texts (\"5\", \"6\", \"5\"); the last "
       "one is applied\n"},
      {"many rows",
       {{"a.par", 1, 1, "1"}, {"a.par", 1, 1, "2"}, {"a.par", 1, 1, "3"}, {"a.par", 1, 1, "4"},
        {"a.par", 1, 1, "5"}},
       "kelvane: warning: a.par line 1 item 1: 5 rows with different texts (\"1\", \"2\", \"3\", ..., \"5\"); "
       "the last one is applied\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchDir dir;
    const InFolder in_folder(dir.file(""));
    dir.write("a.par", "1 2\n");
    dir.write("b.par", "1 2\n");
    write_change_table("plan.sqlite", c.rows);
    std::ostringstream warnings;
    FileRun run("plan.sqlite");
    run.warnings = &warnings;
    run.go();  // a warning never stops the run
    EXPECT_EQ(warnings.str(), c.warnings);
  }
}

// A row whose capture cannot give its bytes back gets one warning naming
// why; every row without one is given back byte for byte.
TEST(Capture, SaysWhatItCannotGiveBack) {
  RewriteOptions keep_columns;
  keep_columns.keep_columns = true;
  RewriteOptions crlf;
  crlf.line_ends = LineEndChoice::kCrLf;
  const struct {
    const char* name;
    std::string file;
    std::vector<TableRow> rows;
    RewriteOptions options;
    std::vector<std::string> warned;  // "line item: the start of why"
  } cases[] = {
      {"numbers alone, mixed line ends, no final line end", "a 1 2\r\nb 3\nc 4", {{"p.par", 1, 2, "-7.5"}, {"p.par", 3, 1, "5"}}, {}, {}},
      {"two numbers", "a 1 2 3\n", {{"p.par", 1, 1, "3 4"}, {"p.par", 1, 3, "9"}},
       {}, {"1 1: its new text \"3 4\" is not one number alone", "1 3: an earlier row of its line (item 1, \"3 4\")"}},
      {"an empty text", "a 1 2\n", {{"p.par", 1, 1, ""}}, {}, {"1 1: its new text \"\" is not one number alone"}},
      {"no number", "a 1 2\n", {{"p.par", 1, 2, "n/a"}}, {}, {"1 2: its new text \"n/a\""}},
      {"a sign stays", "a 1\n", {{"p.par", 1, 1, "+5"}}, {}, {"1 1: its new text \"+5\""}},
      {"a blank with the number", "a 1 2\n", {{"p.par", 1, 1, "7 "}}, {}, {"1 1: its new text \"7 \""}},
      {"an exponent", "a 1\n", {{"p.par", 1, 1, "1e-5"}}, {}, {"1 1: its new text \"1e-5\""}},
      {"rows before it on the line stay exact", "a 1 2\nb 3\n", {{"p.par", 1, 1, "5"}, {"p.par", 1, 2, "x y"}, {"p.par", 2, 1, "4"}},
       {}, {"1 2: its new text \"x y\""}},
      {"blanks moved by --keep-columns", "   1.000   2.500\n", {{"p.par", 1, 2, "12.755"}, {"p.par", 1, 1, "2.000"}},
       keep_columns, {"1 2: --keep-columns moved blanks"}},
      {"--crlf on LF line ends", "a 1\nb 2\n", {{"p.par", 1, 1, "5"}}, crlf, {"1 1: --crlf changes the file's line ends"}},
      {"--crlf on CR LF line ends", "a 1\r\nb 2\r\n", {{"p.par", 1, 1, "5"}}, crlf, {}},
      {"--crlf on a last line without end", "a 1\r\nb 2", {{"p.par", 2, 1, "5"}}, crlf, {"2 1: --crlf changes"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchDir dir;
    const InFolder in_folder(dir.file(""));
    dir.write("p.par", c.file);
    write_change_table("plan.sqlite", c.rows);
    std::ostringstream warnings;
    FileRun run("plan.sqlite");
    run.warnings = &warnings;
    run.request.rewrite = c.options;
    run.request.capture_path = "plan.csv";
    run.go();
    std::vector<std::string> warned;
    std::istringstream lines(warnings.str());
    for (std::string line; std::getline(lines, line);) warned.push_back(line);
    ASSERT_EQ(warned.size(), c.warned.size()) << warnings.str();
    for (std::size_t i = 0; i < warned.size(); ++i) {
      const std::string line_item = c.warned[i].substr(0, c.warned[i].find(':'));
      const std::string said = "kelvane: warning: --capture cannot give back p.par line " +
                               line_item.substr(0, line_item.find(' ')) + " item " +
                               line_item.substr(line_item.find(' ') + 1) + c.warned[i].substr(line_item.size());
      EXPECT_EQ(warned[i].rfind(said, 0), 0U) << warned[i] << "\n  not: " << said;
    }
    if (!c.warned.empty()) continue;
    FileRun undo("plan.csv");
    undo.warnings = &warnings;
    undo.go();
    EXPECT_EQ(testing::read_bytes("p.par"), c.file);
  }
}

}  // namespace
}  // namespace kelvane
