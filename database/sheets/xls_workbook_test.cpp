// Excel 97-2003 workbooks built record by record: cells read as the sheet
// shows them, the cells a change table cannot take refused by name, and
// damaged, cut and hostile compound files and record streams refused
// naming the file, never a crash, a hang or memory taken by a declared size.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "database_errors.h"
#include "database_file_kind.h"
#include "expect_error.h"
#include "file_bytes.h"
#include "file_system.h"
#include "params_tables.h"
#include "provider.h"
#include "scratch_dir.h"
#include "spreadsheet_provider.h"
#include "testing/xls_maker.h"

namespace kelvane {
namespace {

using testing::compound_file;
using testing::CompoundLayout;
using testing::expect_throws_naming;
using testing::le32;
using testing::XlsBook;
using testing::XlsSheet;
using Rows = std::vector<std::vector<Value>>;

// Each test builds a workbook in memory with XlsBook, wraps its stream with compound_file, writes
// the bytes into a scratch directory and reads them back through the spreadsheet provider. A test
// of good cells compares rows; a test of damage looks for words in the DatabaseError. Damage is
// done by changing a few bytes of a file that reads well, at offsets computed from the layout or
// found by searching, so the error met is the one under test. The last two tests cut and scramble
// whole files and accept either rows or a DatabaseError.
Value I(std::int64_t number) { return number; }
Value T(std::string text) { return text; }

// The header row of sheet "plan", then one row for p.par line 1 item 1.
XlsSheet& plan_sheet(XlsBook& book) {
  XlsSheet& sheet = book.sheet("plan");
  sheet.text(0, 0, "fname").text(0, 1, "line").text(0, 2, "item").text(0, 3, "cntnt").text(0, 4, "note");
  // Rows and columns count from 0 here but from 1 in messages, so row 1 is the sheet's row 2.
  // Columns 3 and 4 (D and E, cntnt and note) stay free in it for the cell a test adds.
  return sheet.text(1, 0, "p.par").numbers(1, 1, {1, 1});
}

// Replaces four bytes in place, so the length stays the same and offsets taken before the change
// remain good.
void put(std::string& bytes, std::size_t at, std::uint32_t value) { bytes.replace(at, 4, le32(value)); }

// GoogleTest builds a new fixture for each test, so the directory and the path are not shared
// between tests.
class XlsCells : public ::testing::Test {
 protected:
  // Every call writes the same plan.xls, so a later call replaces the file an earlier provider was
  // opened on. The kind is read from the head of the file just written, which takes damage to the
  // head through detection as well.
  std::unique_ptr<Provider> open_bytes(const std::string& bytes, ZipLimits limits = {}) {
    path_ = dir_.write("plan.xls", bytes);
    return open_spreadsheet_provider(system_files(), path_, read_database_head(system_files(), path_).kind, limits);
  }
  RowSet read(const std::string& bytes) { return open_bytes(bytes)->read_table("plan"); }
  // Reading `bytes` fails naming the file and `named`.
  void expect_refused(const std::string& bytes, std::initializer_list<std::string_view> named) {
    // An initializer_list cannot be extended, so the file name and the caller's words are checked
    // in two separate readings, and both must throw.
    expect_throws_naming<DatabaseError>([&] { read(bytes); }, {"plan.xls"});
    expect_throws_naming<DatabaseError>([&] { read(bytes); }, named);
  }

  testing::ScratchDir dir_;
  std::string path_;
};

TEST_F(XlsCells, CellsReadAsTheSheetShowsThem) {
  XlsBook book;
  const int fixed = book.add_format("0.00");
  const int grouped = book.add_builtin_format(4);
  const int scientific = book.add_format("0.00E+00");
  // General and 0.00 as a German writer stores their codes.
  book.store_code(0, "Standard");
  // Taken literally, the comma in this code would not be a decimal point. The case "number in
  // built-in 0.00" still expects 7.00, so the built-in number has to decide and not the text
  // stored for it.
  book.store_code(2, "0,00");
  const int builtin_fixed = book.add_builtin_format(2);
  // An RK cell holds its number above two flag bits: bit 1 marks an integer, bit 0 a value in
  // hundredths. So 7u << 2 | 2 is 30 and reads as 7, and 125u << 2 | 3 is 503 and reads as 125 /
  // 100 = 1.25.
  const struct {
    const char* what;
    // The row is passed in, so that all the cases can sit in one sheet, each on its own row.
    std::function<void(XlsSheet&, int)> cell;
    // Two of these depend on rounding. 0.1 + 0.2 is slightly more than 0.3 as a double but must
    // show as 0.3, and 2.675 is stored slightly below its decimal value but must still round up to
    // 2.68.
    std::string shown;
  } cases[] = {
      {"shared string", [](XlsSheet& s, int r) { s.text(r, 3, "7.5"); }, "7.5"},
      {"label", [](XlsSheet& s, int r) { s.label(r, 3, "x\xE9"); }, "x\xC3\xA9"},
      {"number in General", [](XlsSheet& s, int r) { s.number(r, 3, 1.4); }, "1.4"},
      {"number in 0.00", [&](XlsSheet& s, int r) { s.number(r, 3, 7, fixed); }, "7.00"},
      {"number in #,##0.00", [&](XlsSheet& s, int r) { s.number(r, 3, 1234.5, grouped); }, "1234.50"},
      {"number in 0.00E+00", [&](XlsSheet& s, int r) { s.number(r, 3, 0.00015, scientific); }, "1.50E-04"},
      {"number in built-in 0.00", [&](XlsSheet& s, int r) { s.number(r, 3, 7, builtin_fixed); }, "7.00"},
      {"RK integer in 0.00", [&](XlsSheet& s, int r) { s.rk(r, 3, 7u << 2 | 2, fixed); }, "7.00"},
      {"RK hundredths", [](XlsSheet& s, int r) { s.rk(r, 3, 125u << 2 | 3); }, "1.25"},
      {"formula =0.1+0.2", [](XlsSheet& s, int r) { s.formula_number(r, 3, 0.1 + 0.2); }, "0.3"},
      {"formula in 0.00", [&](XlsSheet& s, int r) { s.formula_number(r, 3, 2.675, fixed); }, "2.68"},
      {"formula with a text result", [](XlsSheet& s, int r) { s.formula_text(r, 3, "1.25"); }, "1.25"},
  };
  XlsSheet& sheet = book.sheet("plan");
  sheet.text(0, 0, "fname").text(0, 1, "line").text(0, 2, "item").text(0, 3, "cntnt");
  Rows expected;
  int row = 1;
  for (const auto& c : cases) {
    // The case's name and row number go into the row itself, so a mismatch in the comparison below
    // shows which case it belongs to.
    sheet.text(row, 0, c.what).numbers(row, 1, {row, 1});
    c.cell(sheet, row);
    expected.push_back({T(c.what), I(row), I(1), T(c.shown)});
    ++row;
  }
  // In the mini stream, and in sectors of its own.
  std::string stream = book.stream();
  // Streams shorter than 4096 bytes belong in the mini stream, so 8192 more bytes force sectors of
  // its own. The zeros come after the last record and must not change the rows.
  for (const std::string& bytes : {compound_file(stream), compound_file(stream + std::string(8192, '\0'))}) {
    EXPECT_EQ(open_bytes(bytes)->select("select fname, line, item, cntnt from plan", {}).rows, expected);
  }
}

TEST_F(XlsCells, CellsAChangeTableCannotTakeAreRefusedNamingTheCell) {
  // Advice that ends the message for a number format that is not taken; it is checked apart from
  // the cell's name, at the end of the test.
  const char* const kPlain = "store it as text, or give it a plain number format";
  const struct {
    const char* what;
    // The book is passed too, because a format must be added to it before a number cell can refer
    // to it.
    std::function<void(XlsBook&, XlsSheet&)> cell;
    std::string named;
  } cases[] = {
      {"TRUE", [](XlsBook&, XlsSheet& s) { s.boolean(1, 3, true); }, "plan!D2 (column cntnt) holds the truth value TRUE"},
      {"#N/A", [](XlsBook&, XlsSheet& s) { s.error(1, 3, 0x2A); }, "plan!D2 (column cntnt) holds the error #N/A"},
      {"formula TRUE", [](XlsBook&, XlsSheet& s) { s.formula_truth(1, 3, true); }, "plan!D2 (column cntnt) holds the truth value TRUE"},
      {"formula #DIV/0!", [](XlsBook&, XlsSheet& s) { s.formula_error(1, 3, 0x07); }, "plan!D2 (column cntnt) holds the error #DIV/0!"},
      {"NaN", [](XlsBook&, XlsSheet& s) { s.number(1, 3, std::nan("")); }, "plan!D2 (column cntnt) holds NaN, which is no number"},
      {"infinity", [](XlsBook&, XlsSheet& s) { s.number(1, 3, HUGE_VAL); }, "plan!D2 (column cntnt) holds Infinity"},
      {"minus infinity", [](XlsBook&, XlsSheet& s) { s.number(1, 3, -HUGE_VAL); }, "plan!D2 (column cntnt) holds -Infinity"},
      {"NaN line", [](XlsBook&, XlsSheet& s) { s.number(1, 1, std::nan("")); }, "plan!B2 (column line) holds NaN"},
      {"percent", [](XlsBook& b, XlsSheet& s) { s.number(1, 3, 0.5, b.add_format("0.0%")); }, "plan!D2 (column cntnt) is a number in the format \"0.0%\""},
      {"date", [](XlsBook& b, XlsSheet& s) { s.number(1, 3, 45352, b.add_builtin_format(14)); }, "is a number in the format \"built-in date or time format 14\""},
      {"missing cell format", [](XlsBook&, XlsSheet& s) { s.number(1, 3, 1, 40); }, "plan!D2 names cell format 40, which the workbook does not have"},
      {"formula text without its STRING", [](XlsBook&, XlsSheet& s) { s.raw(testing::biff_record(0x0006, std::string("\1\0\3\0\0\0", 6) + std::string(6, '\0') + "\xFF\xFF" + std::string(8, '\0'))); },
       "plan!D2 (column cntnt) holds a formula whose result the file does not store"},
      {"a missing shared string", [](XlsBook&, XlsSheet& s) { s.raw(testing::biff_record(0x00FD, std::string("\1\0\3\0\0\0", 6) + le32(99))); },
       "plan!D2 names shared string 99, which the workbook does not have"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new book for each case keeps one bad cell per file, so no earlier case can cause the
    // refusal.
    XlsBook book;
    XlsSheet& sheet = plan_sheet(book);
    // The case "NaN line" writes B2 again after plan_sheet gave it 1, and the refusal must come
    // from this second value.
    c.cell(book, sheet);
    expect_refused(compound_file(book.stream()), {c.named});
  }
  XlsBook book;
  plan_sheet(book).number(1, 3, 0.5, book.add_format("0.0%"));
  expect_refused(compound_file(book.stream()), {kPlain});
}

TEST_F(XlsCells, ColumnsTheRunDoesNotReadTakeAnyCell) {
  XlsBook book;
  plan_sheet(book).number(1, 3, 7).boolean(1, 4, true);
  XlsSheet& second = book.sheet("other");
  // An error value in the first cell of a sheet that is not read: neither reading "plan" nor
  // listing the sheets may fail on it.
  second.error(0, 0, 0x2A);
  // The same truth value that is refused in cntnt reads as the text TRUE in note.
  EXPECT_EQ(read(compound_file(book.stream())).rows, (Rows{{T("p.par"), I(1), I(1), T("7"), T("TRUE")}}));
  EXPECT_EQ(open_bytes(compound_file(book.stream()))->table_names(), (std::vector<std::string>{"plan", "other"}));
}

TEST_F(XlsCells, DamagedRecordsAreNamed) {
  // Adds the damage after the header and the first data row, so the reader has already taken good
  // records when it meets the bad one.
  const auto with = [](const std::function<void(XlsSheet&)>& add) {
    XlsBook book;
    add(plan_sheet(book));
    return compound_file(book.stream());
  };
  // Column 300 counted from 0 is column 301 in the message; a BIFF8 sheet has 256.
  expect_refused(with([](XlsSheet& s) { s.number(1, 300, 1); }), {"sheet \"plan\": row 2 holds a cell in column 301, past the 256"});
  // plan_sheet has already written row index 1, so a further cell in row index 0 breaks the rule
  // that rows are stored in ascending order.
  expect_refused(with([](XlsSheet& s) { s.text(0, 7, "late"); }), {"sheet \"plan\": row 1 is stored after row 2"});
  // A record whose length runs past the stream, and one shorter than a cell.
  expect_refused(with([](XlsSheet& s) { s.raw(testing::le16(0x0203) + testing::le16(60000)); }), {"runs past its end"});
  expect_refused(with([](XlsSheet& s) { s.raw(testing::biff_record(0x0203, std::string("\1\0", 2))); }), {"is shorter than what it holds"});
  // A sheet that ends without its EOF, and one placed past the stream.
  std::string stream;
  {
    XlsBook book;
    plan_sheet(book);
    stream = book.stream();
  }
  // The EOF record is a bare four-byte header, and the only sheet comes last in the stream, so
  // cutting four bytes removes exactly that record.
  expect_refused(compound_file(stream.substr(0, stream.size() - 4)), {"sheet \"plan\": it ends without its EOF record"});
  std::string far = stream;
  const std::size_t bound = far.find(std::string("\x85\0", 2));
  // The first four bytes of a record are its type and length, so bound + 4 is its first field, the
  // position of the sheet in the stream.
  put(far, bound + 4, 0x7FFFFFFF);
  expect_refused(compound_file(far), {"the workbook places it past the end of the workbook stream"});
  // A shared-string count far past what the stream can hold.
  std::string strings = stream;
  // Eight bytes on lie past the record's header and its first four-byte count, so the second count
  // is the one replaced. 0xFFFFFFF0 is the 4294967280 of the message.
  put(strings, strings.find(std::string("\xFC\0", 2)) + 8, 0xFFFFFFF0);
  expect_refused(compound_file(strings), {"its shared strings declare 4294967280 strings"});
}

TEST_F(XlsCells, WorkbooksThatAreNotReadAreNamed) {
  XlsBook book;
  plan_sheet(book);
  std::string stream = book.stream();
  // The records are good in both of these files; the name of the stream alone leads to the
  // refusal.
  expect_refused(compound_file(stream, nullptr, u"Book"), {"an Excel 5.0/95 workbook"});
  expect_refused(compound_file(stream, nullptr, u"WordDocument"), {"it holds no workbook stream"});
  std::string password = stream;
  const std::size_t end_of_bof = 4 + 16;
  // The ten inserted bytes move the sheet without correcting the position stored for it, so the
  // password must be noticed before that position is followed.
  password.insert(end_of_bof, testing::biff_record(0x002F, std::string(6, '\0')));
  expect_refused(compound_file(password), {"it is protected by a password"});
  std::string biff5 = stream;
  // Bytes 4 and 5 are the first two after the record header, the version with its low byte first:
  // 00 05 is 0x0500.
  biff5[4] = 0x00;
  biff5[5] = 0x05;
  expect_refused(compound_file(biff5), {"BIFF version 5"});
  // Past the limit: the stream and the shared strings are counted.
  ZipLimits small;
  small.most_bytes = 2048;
  // Opening alone has to throw here; no table is read. expect_refused would not do, as it reads
  // with the default limits.
  expect_throws_naming<DatabaseError>([&] { open_bytes(compound_file(stream + std::string(8192, '\0')), small); }, {"plan.xls", "MiB"});
}

TEST_F(XlsCells, DamagedCompoundFilesAreNamed) {
  XlsBook book;
  plan_sheet(book).number(1, 3, 7);
  // The extra zeros take the stream out of the mini stream, so its chain runs through the main
  // allocation table that the cases damage.
  const std::string stream = book.stream() + std::string(6000, '\0');
  CompoundLayout layout;
  const std::string good = compound_file(stream, &layout);
  // The offsets below hold only for this layout, and the file must read well before it is damaged,
  // so the test stops here if either fails.
  ASSERT_FALSE(layout.mini);
  ASSERT_EQ(read(good).rows.size(), 1u);
  // Sector 0 holds the allocation table, four bytes for each sector, naming the sector that
  // follows it. The entry for sector 5 lies 20 bytes in.
  const auto fat = [](std::uint32_t sector) { return testing::sector_offset(0) + 4 * std::size_t{sector}; };
  // Directory entries are 128 bytes long and the root comes first, so this is entry 1, the
  // workbook stream.
  const std::size_t entry = testing::sector_offset(layout.directory) + 128;
  const struct {
    const char* what;
    std::size_t at;
    // In the first case the fourth sector of the stream points back to the second, so the chain
    // runs 0, 1, 2, 3, 1 counted from first_data. In "a chain cut short" the value is the
    // end-of-chain mark, which leaves two sectors for a stream of over 6000 bytes.
    std::uint32_t value;
    // A fragment is enough: "declares 6" matches the first digit of the stream's length without
    // fixing its exact size.
    std::string named;
  } cases[] = {
      {"a loop in the stream's chain", fat(layout.first_data + 3), layout.first_data + 1, "runs in a loop at sector"},
      {"a chain past the end", fat(layout.first_data + 1), 100000, "leads to sector 100000, which is not in the file"},
      {"a chain cut short", fat(layout.first_data + 1), 0xFFFFFFFE, "declares 6"},
      {"a stream past the file", entry + 0x78, 0xFFFFFFF0, "declares 4294967280 bytes"},
      {"a stream starting past the end", entry + 0x74, 0x7FFFFFF0, "which is not in the file"},
      {"a directory past the end", 0x30, 0x00FFFFFF, "leads to sector 16777215"},
      {"a loop in the directory's chain", fat(layout.directory), layout.directory, "the chain of the directory runs in a loop"},
      {"a loop in the directory tree", entry + 0x44, 1, "its directory runs in a loop at entry 1"},
      {"an entry not there", entry + 0x48, 4000, "names entry 4000"},
      {"a huge allocation count", 0x2C, 0xFFFFFFFF, "declares 4294967295 allocation sectors"},
      {"an allocation sector past the end", 0x4C, 0x00FFFFFF, "sector 16777215 lies past the end"},
      {"a huge DIFAT", 0x48, 0x7FFFFFFF, "DIFAT sectors"},
      {"another sector size", 0x1E, 0x0010, "sector size"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    // The sector size field is two bytes wide and put writes four, which would change the field
    // after it as well, so only the low byte is set.
    if (c.at == 0x1E) {
      bytes[0x1E] = 0x10;
    } else {
      put(bytes, c.at, c.value);
    }
    expect_refused(bytes, {c.named});
  }
}

TEST_F(XlsCells, DamagedMiniStreamsAreNamed) {
  XlsBook book;
  plan_sheet(book).number(1, 3, 7);
  CompoundLayout layout;
  const std::string good = compound_file(book.stream(), &layout);
  ASSERT_TRUE(layout.mini);
  ASSERT_EQ(read(good).rows.size(), 1u);
  // In this layout the mini allocation table is in the sector right after the directory.
  const std::size_t mini_fat = testing::sector_offset(layout.directory + 1);
  // The root is the first directory entry, so nothing is added to reach it; its size field gives
  // the length of the mini stream.
  const std::size_t root = testing::sector_offset(layout.directory);
  const struct {
    const char* what;
    // Entries are four bytes, so mini_fat + 8 is the entry of mini sector 2. Set to 1, it makes
    // the chain run 0, 1, 2, 1.
    std::size_t at;
    std::uint32_t value;
    std::string named;
  } cases[] = {
      {"a loop in a mini chain", mini_fat + 8, 1, "the chain of a stream in the mini stream runs in a loop at sector 1"},
      {"a mini chain past the mini stream", mini_fat + 4, 5000, "leads to sector 5000, which is not in the file"},
      {"a mini stream larger than its chain", root + 0x78, 0xFFFFFF00, "the mini stream declares 4294967040 bytes"},
      {"a mini allocation table past the end", 0x3C, 0x00FFFFFF, "the chain of the mini allocation table leads to sector 16777215"},
      {"no mini allocation table", 0x40, 0, "the chain of a stream in the mini stream leads to sector 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    put(bytes, c.at, c.value);
    expect_refused(bytes, {c.named});
  }
}

// Every prefix of a valid file, in the mini stream and out of it: an error
// naming the file, or (where the cut falls in the padding) the rows.
TEST_F(XlsCells, FilesCutAtEveryLengthAreRefused) {
  XlsBook book;
  plan_sheet(book).number(1, 3, 7).formula_text(1, 4, "x");
  for (const std::string& stream : {book.stream(), book.stream() + std::string(5000, '\0')}) {
    const std::string whole = compound_file(stream);
    for (std::size_t size = 0; size < whole.size(); ++size) {
      const std::string path = dir_.write("cut.xls", whole.substr(0, size));
      try {
        // The kind is given and not detected, so that even an empty file or one cut inside its
        // header reaches the reader of .xls files.
        open_spreadsheet_provider(system_files(), path, DatabaseKind::kXls, {})->read_table("plan");
      } catch (const DatabaseError& error) {
        // Only a DatabaseError is caught; an exception of another type leaves the test body and
        // fails the test.
        ASSERT_NE(std::string(error.what()).find("cut.xls"), std::string::npos) << size << ": " << error.what();
      }
    }
  }
}

// Random byte flips, cuts and copied ranges of two workbooks, read in this
// process: each is read or refused with a DatabaseError; the fuzz bench
// does the same through the program, 10 000 times.
TEST_F(XlsCells, MutatedFilesAreReadOrRefused) {
  XlsBook book;
  plan_sheet(book).number(1, 3, 7, book.add_format("0.00")).formula_number(1, 4, 0.3).text(2, 0, "q.par").numbers(2, 1, {2, 3}).formula_text(2, 3, "1.5");
  const std::string samples[] = {compound_file(book.stream()), compound_file(book.stream() + std::string(5000, '\0')),
                                 testing::read_bytes(testing::test_data("sheets.xls"))};
  // The fixed seed makes a run repeatable with the same standard library; uniform_int_distribution
  // may give other numbers with another one.
  std::mt19937 random(20240305);
  const std::string path = dir_.file("mutated.xls");
  for (int i = 0; i < 3000; ++i) {
    std::string bytes = samples[i % std::size(samples)];
    // The range ends at size() - 1, so bytes must not be empty. The cut, which may leave nothing,
    // therefore comes after the flips.
    const auto at = [&] { return std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random); };
    for (int flips = 1 + static_cast<int>(random() % 8); flips > 0; --flips) {
      const std::size_t where = at();
      // One flip in three writes 0xFF, which turns lengths, counts and sector numbers into very
      // large ones more often than chance would.
      bytes[where] = random() % 3 == 0 ? '\xFF' : static_cast<char>(random());
    }
    if (random() % 5 == 0) bytes.resize(at());
    testing::write_bytes(path, bytes);
    try {
      auto provider = open_spreadsheet_provider(system_files(), path, DatabaseKind::kXls, {});
      // The names come from the damaged file itself, since a flip may have changed them, and every
      // sheet listed is read.
      for (const std::string& name : provider->table_names()) provider->read_table(name);
    } catch (const DatabaseError&) {
    }
  }
}

}  // namespace
}  // namespace kelvane
