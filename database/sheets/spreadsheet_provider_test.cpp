// Spreadsheets as change tables: each kind, written by the programs
// modellers use (tests/data/make_spreadsheets.py), read as its sheets show
// their cells, and each cell a change table cannot take refused by its name.
#include "spreadsheet_provider.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "connection_string.h"
#include "database_errors.h"
#include "expect_error.h"
#include "params_tables.h"
#include "provider.h"
#include "scratch_dir.h"
#include "file_system.h"

namespace kelvane {
namespace {

using testing::expect_throws_naming;
using testing::test_data;

using Rows = std::vector<std::vector<Value>>;

// Takes the whole way a user's path takes: a connection string is built from it and Provider::open
// picks the provider by what the file holds.
std::unique_ptr<Provider> open(const std::string& path) { return Provider::open(system_files(), build_connection_string(path)); }

// Naming the columns keeps others, such as "remark", out of the comparison. `table` goes into the
// SQL as it is, so a name with a blank has to come in brackets, as "[other sheet]" does. There is
// no ORDER BY: the tests expect the rows in the order of the sheet.
Rows four_columns(Provider& provider, const std::string& table) {
  return provider.select("select fname, line, item, cntnt from " + table, {}).rows;
}

// These two fix the kind of an expected value. `line` and `item` come back as integers and cntnt
// as text even where it looks like a number, so T("42") is expected there and not I(42).
Value I(std::int64_t number) { return number; }
Value T(std::string text) { return text; }

// The rows of sheet "cdypflan", as the sheet shows them; the empty row
// between them is left out.
const Rows kPlanRows = {
    {T("crop.par"), I(1), I(1), T("7.5")},      {T("crop.par"), I(2), I(1), T("1.4")},
    {T("crop.par"), I(3), I(1), T("7.00")},     {T("crop.par"), I(4), I(2), T("1234.50")},
    {T("soil.par"), I(1), I(1), T("1.50E-04")}, {T("soil.par"), I(2), I(1), T("2.68")},
    {T("soil.par"), I(3), I(1), T("0.3")},      {T("soil.par"), I(4), I(1), T("42")},
};

TEST(Spreadsheets, EachKindReadsItsCellsAsTheSheetShowsThem) {
  // Each of the two files has a fifth crop.par row that the .xls file lacks, added here after the
  // common rows.
  Rows xlsx = kPlanRows;
  xlsx.push_back({T("crop.par"), I(5), I(1), T("8")});
  Rows ods = kPlanRows;
  // Two blanks kept, the comment left out.
  ods.push_back({T("crop.par"), I(5), I(1), T("8  0")});
  const struct {
    const char* file;
    // A reference, so the row sets must be named objects that outlive the table; a temporary put
    // here would leave it dangling.
    const Rows& rows;
  } cases[] = {{"sheets.xlsx", xlsx}, {"sheets.ods", ods}, {"sheets.xls", kPlanRows}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto provider = open(test_data(c.file));
    EXPECT_EQ(four_columns(*provider, "cdypflan"), c.rows);
    // The header row need not be the first, nor start in column A.
    EXPECT_EQ(four_columns(*provider, "OFFSET"), (Rows{{T("crop.par"), I(1), I(1), T("9")}}));
  }
}

TEST(Spreadsheets, SharedStringsRichTextAndStoredResultsRead) {
  // Shown is what counts for cntnt: each of these cells comes back as plain text, whichever way
  // the file stores it.
  auto provider = open(test_data("shared.xlsx"));
  EXPECT_EQ(provider->table_names(), (std::vector<std::string>{"cdypflan", "other sheet"}));
  EXPECT_EQ(four_columns(*provider, "cdypflan"), (Rows{{T("crop.par"), I(1), I(1), T("7.5")},
                                                        {T("crop.par"), I(2), I(1), T("5")},
                                                        {T("crop.par"), I(3), I(1), T("0.3")},
                                                        {T("crop.par"), I(4), I(1), T("12.5")}}));
  EXPECT_EQ(four_columns(*provider, "[other sheet]"), (Rows{{T("soil.par"), I(1), I(1), T("crop.par")}}));
  // The same expected text, 5, from an OpenDocument formula with a stored result. One without a
  // result is refused, see "no_result" below.
  EXPECT_EQ(four_columns(*open(test_data("sheets.ods")), "with_result"), (Rows{{T("crop.par"), I(2), I(1), T("5")}}));
}

TEST(Spreadsheets, ColumnsTheRunDoesNotReadTakeAnyCell) {
  // A date in "remark" is no problem: the run does not read it.
  auto provider = open(test_data("sheets.xlsx"));
  // read_table brings every column, where four_columns would leave out "remark".
  const RowSet all = provider->read_table("cdypflan");
  EXPECT_EQ(all.columns, (std::vector<std::string>{"fname", "line", "item", "cntnt", "remark"}));
  // The serial day number the cell stores, not the date a spreadsheet program displays. The same
  // kind of cell in cntnt is refused, as "bad_date" below shows.
  EXPECT_EQ(all.rows.back().back(), T("45352"));
}

TEST(Spreadsheets, CellsAChangeTableCannotTakeAreNamed) {
  const char* const kStore = "store it as text, or give it a plain number format";
  // `named` gives the cell, its column and what is wrong; `remedy` is the advice in the same
  // message. The kinds word one fault differently: a date is a number with a date format in .xlsx
  // and .xls, but a type of its own in .ods. The text for the .ods "bad_literal" stops inside the
  // style's name, so the rest of that name is left open.
  const struct {
    const char* file;
    const char* sheet;
    std::string named;
    std::string remedy;
  } cases[] = {
      {"sheets.xlsx", "bad_date", "bad_date!D2 (column cntnt) is a number in the format \"yyyy-mm-dd\"", kStore},
      {"sheets.xlsx", "bad_percent", "bad_percent!D2 (column cntnt) is a number in the format \"0.0%\"", kStore},
      {"sheets.xlsx", "bad_literal", "bad_literal!D2 (column cntnt) is a number in the format \"0.00 \"kg\"\"", kStore},
      {"sheets.xlsx", "bad_boolean", "bad_boolean!D2 (column cntnt) holds the truth value TRUE", "store it as text"},
      {"sheets.xlsx", "bad_error", "bad_error!D2 (column cntnt) holds the error #N/A", "correct the formula"},
      {"sheets.xlsx", "no_result", "no_result!D2 (column cntnt) holds a formula whose result the file does not store",
       "open and save the workbook in a spreadsheet program"},
      {"sheets.xlsx", "half_line", "half_line!B2 (column line) holds 2.5, not a whole number", ""},
      {"sheets.ods", "bad_date", "bad_date!D2 (column cntnt) is a date or time (2024-03-01)", kStore},
      {"sheets.ods", "bad_percent", "bad_percent!D2 (column cntnt) is a number in the format \"percentage\"", kStore},
      {"sheets.ods", "bad_literal", "bad_literal!D2 (column cntnt) is a number in the format \"number style N", kStore},
      {"sheets.ods", "bad_boolean", "bad_boolean!D2 (column cntnt) holds the truth value TRUE", ""},
      {"sheets.ods", "no_result", "no_result!D2 (column cntnt) holds a formula whose result", ""},
      {"sheets.xls", "bad_date", "bad_date!D2 (column cntnt) is a number in the format \"yyyy-mm-dd\"", kStore},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.sheet);
    const std::string path = test_data(c.file);
    auto provider = open(path);
    // The path, a colon and the cell are checked as one piece, so the message has to give them in
    // that order.
    expect_throws_naming<DatabaseError>([&] { provider->read_table(c.sheet); }, {path + ": " + c.named, c.remedy});
  }
}

TEST(Spreadsheets, SheetsAreTablesAndTheOnlyOneNeedsNoName) {
  auto provider = open(test_data("sheets.xlsx"));
  EXPECT_EQ(provider->table_names().front(), "cdypflan");
  // A name has to match a whole sheet name: "plan" does not find "cdypflan". The error lists the
  // sheets there are.
  expect_throws_naming<TableNotFoundError>([&] { provider->read_table("plan"); },
                                           {"table \"plan\" not found in", "\"bad_boolean\", \"bad_date\""});
  EXPECT_EQ(only_sheet_of(system_files(), test_data("single.xlsx")), "Sheet");
  // Nothing is returned both for a workbook with several sheets and for a file of another kind,
  // such as the Access file below, so a caller cannot tell the two apart.
  EXPECT_EQ(only_sheet_of(system_files(), test_data("sheets.xlsx")), std::nullopt);
  EXPECT_EQ(only_sheet_of(system_files(), test_data("params.mdb")), std::nullopt);
  EXPECT_EQ(four_columns(*open(test_data("single.xlsx")), "Sheet"), (Rows{{T("crop.par"), I(2), I(1), T("9.5")}}));
}

TEST(Spreadsheets, KindsAreToldByContentNotByName) {
  testing::ScratchDir dir;
  for (const char* file : {"sheets.xlsx", "sheets.ods", "sheets.xls"}) {
    SCOPED_TRACE(file);
    // The bytes stay the same and only the ending changes. "offset" in lower case also finds the
    // sheet that was asked for as "OFFSET" above.
    const std::string renamed = dir.write(std::string(file) + ".dat", testing::read_bytes(test_data(file)));
    EXPECT_EQ(four_columns(*open(renamed), "offset"), (Rows{{T("crop.par"), I(1), I(1), T("9")}}));
  }
  // The reverse case: the name promises a workbook and the content is plain text. Opening alone
  // has to fail, before a table is asked for.
  const std::string text = dir.write("plan.xlsx", "fname,line,item,cntnt\n");
  expect_throws_naming<DatabaseError>([&] { open(text); },
                                      {"cannot open database \"" + text + "\": not an Access, SQLite or spreadsheet file"});
}

TEST(Spreadsheets, ANewRunReadsTheFileAgain) {
  testing::ScratchDir dir;
  const std::string path = dir.write("plan.xlsx", testing::read_bytes(test_data("single.xlsx")));
  auto provider = open(path);
  EXPECT_EQ(provider->read_table("Sheet").rows.size(), 1u);
  // Puts another workbook under the same path while the provider is still alive. The two have
  // different sheets, so the read of "cdypflan" below can succeed only from the new file.
  testing::write_bytes(path, testing::read_bytes(test_data("shared.xlsx")));
  // Without this call the provider would keep the workbook it opened first. Dropping the tables
  // lets go of it, and the next use reads the file's kind and its sheets anew.
  provider->drop_loaded_tables();
  EXPECT_EQ(provider->read_table("cdypflan").rows.size(), 4u);
}

}  // namespace
}  // namespace kelvane
