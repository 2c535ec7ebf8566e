// Damaged and hostile spreadsheets: each is an error naming the file and the
// part, never a crash, a hang, a fetched entity or memory past the limits.
// The workbooks are built here, part by part, with libzip.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <new>
#include <utility>
#include <vector>

#include "database_errors.h"
#include "database_file_kind.h"
#include "expect_error.h"
#include "file_bytes.h"
#include "params_tables.h"
#include "provider.h"
#include "scratch_dir.h"
#include "spreadsheet_provider.h"
#include "workbook_maker.h"
#include "file_system.h"

namespace kelvane {
namespace {

using testing::expect_throws_naming;
using Parts = std::vector<std::pair<std::string, std::string>>;

// Each main part the tests build carries this as its default namespace. It is spliced into the XML
// text unescaped, as kRelations below is.
const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Serves twice: as the namespace behind the r: prefix in xl/workbook.xml, and as the stem of the
// relationship types, to which "/officeDocument", "/worksheet" or "/sharedStrings" is added.
const std::string kRelations = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// libzip reads the buffers only in zip_close and, with the last argument 0, does not free them, so
// `parts` has to stay alive and unchanged until then. ZIP_TRUNCATE empties a file already at
// `path`, which lets a loop reuse one name. An ASSERT here ends this helper only: the calling test
// goes on and fails later on the file.
void write_zip(const std::string& path, const Parts& parts) {
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(zip, nullptr);
  for (const auto& [name, bytes] : parts) {
    zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    // With ZIP_FL_OVERWRITE a second part of the same name replaces the first, so this helper
    // cannot make an archive with two equal names; DamagedZipFilesAreNamed patches the bytes for
    // that.
    ASSERT_GE(zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
  }
  ASSERT_EQ(zip_close(zip), 0);
}

// A workbook of one sheet "plan" whose sheetData holds `rows`.
Parts workbook(const std::string& rows, const std::string& shared_strings = "") {
  // The relationships name a shared strings part whether or not one is added below. Its target
  // starts with a slash and counts from the root of the package, while the sheet's target is
  // relative to xl/.
  Parts parts = {
      {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"" + kRelations + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                      "</Relationships>"},
      {"xl/workbook.xml", "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRelations +
                              "\"><sheets><sheet name=\"plan\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" + kRelations + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
       "<Relationship Id=\"rId2\" Type=\"" + kRelations + "/sharedStrings\" Target=\"/xl/sharedStrings.xml\"/>"
       "</Relationships>"},
      {"xl/worksheets/sheet1.xml", "<worksheet xmlns=\"" + kMain + "\"><sheetData>" + rows + "</sheetData></worksheet>"},
  };
  // Without shared strings the sheet stays the last part, and callers that remove it with
  // pop_back() rely on that order. A part added after the sheet in the list above would be removed
  // in its place.
  if (!shared_strings.empty()) parts.push_back({"xl/sharedStrings.xml", "<sst xmlns=\"" + kMain + "\">" + shared_strings + "</sst>"});
  return parts;
}

// The names are inline strings, so the header can be read without a shared strings part. It takes
// row 1, so the rows that follow start at 2.
const std::string kHeader =
    "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>fname</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>line</t></is></c>"
    "<c r=\"C1\" t=\"inlineStr\"><is><t>item</t></is></c><c r=\"D1\" t=\"inlineStr\"><is><t>cntnt</t></is></c></row>";

// `cntnt_cell` is a whole cell element and brings its own reference, which must name the same row:
// data_row(2, ...) goes with a cell "D2". An empty one leaves a row of three cells, A to C.
std::string data_row(int row, const std::string& cntnt_cell) {
  const std::string r = std::to_string(row);
  return "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"inlineStr\"><is><t>p.par</t></is></c><c r=\"B" + r +
         "\"><v>1</v></c><c r=\"C" + r + "\"><v>1</v></c>" + cntnt_cell + "</row>";
}

// Replaces the bytes of a part that is already there. A name that is not found changes nothing and
// gives no error, so the part has to be in `parts` first.
Parts with_part(Parts parts, const std::string& name, const std::string& bytes) {
  for (auto& part : parts) {
    if (part.first == name) part.second = bytes;
  }
  return parts;
}

// Calls the spreadsheet provider directly, not through a connection string, so that a test can
// pass its own ZipLimits. googletest builds a new fixture for each test, while within one test a
// repeated file name means the same file.
class HostileSheets : public ::testing::Test {
 protected:
  std::string make(const std::string& name, const Parts& parts) {
    std::string path = dir_.file(name);
    write_zip(path, parts);
    return path;
  }
  std::unique_ptr<Provider> open(const std::string& path, ZipLimits limits = {}) {
    // The kind comes from the file's head, not from its name, so a damaged file takes the same way
    // in as a good one.
    return open_spreadsheet_provider(system_files(), path, read_database_head(system_files(), path).kind, limits);
  }

  testing::ScratchDir dir_;
};

TEST_F(HostileSheets, ZipBombsAndWorkbooksPastTheLimitsAreRefused) {
  // 16 MiB of blanks after the header pack into some 16 KiB.
  const std::string bomb = make("bomb.xlsx", workbook(kHeader + std::string(16u << 20, ' ')));
  // Opening and reading share one lambda, so the test holds whichever of the two steps throws. 16
  // MiB out of some 16 KiB is a ratio of about 1000, five times the 200 allowed.
  expect_throws_naming<DatabaseError>([&] { open(bomb)->read_table("plan"); },
                                      {"spreadsheet \"" + bomb + "\", part xl/worksheets/sheet1.xml",
                                       "unpacks to more than 200 times its packed size"});
  std::string rows = kHeader;
  // Rows 2 to 2999 make 2998 change rows. They differ in little more than their numbers, so they
  // pack well, yet must still pass the default ratio: the limit may not refuse an ordinary regular
  // sheet.
  for (int row = 2; row < 3000; ++row) rows += data_row(row, "<c r=\"D" + std::to_string(row) + "\"><v>" + std::to_string(row) + ".5</v></c>");
  const std::string large = make("large.xlsx", workbook(rows));
  EXPECT_EQ(open(large)->read_table("plan").rows.size(), 2998u);
  // One token that never ends would be held whole by the XML parser.
  ZipLimits loose;
  // 33 MiB of one letter packs about as tightly as the blanks above. Unless the ratio is raised,
  // that check would answer first and the one on token length would not be reached.
  loose.most_ratio = 1u << 20;
  // The comment has no closing mark, so the parser can hand nothing on and has to keep collecting.
  // At 33 MiB it is 1 MiB past the longest token allowed.
  const std::string comment = make("comment.xlsx", workbook(kHeader + "<!--" + std::string(33u << 20, 'x')));
  expect_throws_naming<DatabaseError>([&] { open(comment, loose)->read_table("plan"); },
                                      {"part xl/worksheets/sheet1.xml: a tag, comment or value longer than 32 MiB"});
  ZipLimits small;
  // Each data row takes over 100 bytes, so the 2998 rows come to some 300 KiB, well past 64 KiB.
  // The message gives the limit in whole MiB, which is why it reads 0 here.
  small.most_bytes = 64u << 10;
  expect_throws_naming<DatabaseError>([&] { open(large, small)->read_table("plan"); },
                                      {"part xl/worksheets/sheet1.xml: the workbook unpacks to more than 0 MiB"});
}

TEST_F(HostileSheets, DocumentTypesAndEntitiesAreNeverRead) {
  // One external entity, one nested expansion and one external DTD. In the second, `a` is 10
  // characters and each level holds ten of the one before, so `d` would grow to 10,000. The error
  // expected is the same for all three, as it is the declaration itself that is refused.
  const std::string doctypes[] = {
      "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>",
      "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>",
      "<!DOCTYPE r SYSTEM \"http://127.0.0.1:9/evil.dtd\">",
  };
  for (const std::string& doctype : doctypes) {
    SCOPED_TRACE(doctype);
    // D2 takes shared string 0, so reading this sheet needs the shared strings part. That makes
    // one workbook serve both halves of the loop, with a different part replaced in each.
    const Parts parts = workbook(kHeader + data_row(2, "<c r=\"D2\" t=\"s\"><v>0</v></c>"), "<si><t>a</t></si>");
    std::string sheet = doctype;
    // The document type has to stand before the root element. The sheet below it is empty, so
    // nothing but the declaration can be the cause of the error.
    sheet += "<worksheet xmlns=\"" + kMain + "\"/>";
    const std::string in_sheet = make("sheet.xlsx", with_part(parts, "xl/worksheets/sheet1.xml", sheet));
    expect_throws_naming<DatabaseError>([&] { open(in_sheet)->read_table("plan"); },
                                        {"part xl/worksheets/sheet1.xml", "declares a document type (DTD)"});
    std::string strings = doctype;
    // Only the first document type declares `x`. With the other two the reference would be
    // undefined, but the declaration comes earlier in the part and has to be what is reported.
    strings += "<sst xmlns=\"" + kMain + "\"><si><t>&x;</t></si></sst>";
    const std::string in_strings = make("strings.xlsx", with_part(parts, "xl/sharedStrings.xml", strings));
    expect_throws_naming<DatabaseError>([&] { open(in_strings)->read_table("plan"); },
                                        {"part xl/sharedStrings.xml", "declares a document type (DTD)"});
  }
  // Without a DTD an entity is simply undefined.
  const std::string undefined = make("undefined.xlsx", workbook(kHeader + data_row(2, "<c r=\"D2\" t=\"inlineStr\"><is><t>&x;</t></is></c>")));
  expect_throws_naming<DatabaseError>([&] { open(undefined)->read_table("plan"); },
                                      {"part xl/worksheets/sheet1.xml line 1: the XML is damaged (undefined entity)"});
}

TEST_F(HostileSheets, DamagedPartsAreNamed) {
  const std::string good_row = data_row(2, "<c r=\"D2\"><v>2</v></c>");
  // `named` is the piece of the message that tells one fault from another. In the first case the
  // closing tags still follow the half-written cell, so the XML is malformed, not short. 1e999 is
  // past the range of a double. Two rows numbered 2 show that row numbers must rise, not merely
  // not fall. Column ZZZZ is number 475254, while a sheet ends at XFD, 16384.
  const struct {
    const char* what;
    Parts parts;
    std::string named;
  } cases[] = {
      {"sheet cut short", workbook(kHeader + "<row r=\"2\"><c r=\"A2\""), "part xl/worksheets/sheet1.xml line 1: the XML is damaged"},
      {"shared string that is not there", workbook(kHeader + data_row(2, "<c r=\"D2\" t=\"s\"><v>7</v></c>"), "<si><t>a</t></si>"),
       "plan!D2 names shared string \"7\", which the workbook does not have"},
      {"number that is not one", workbook(kHeader + data_row(2, "<c r=\"D2\"><v>1e999</v></c>")),
       "plan!D2 holds \"1e999\" as a number, which is not one"},
      {"rows backwards", workbook(kHeader + good_row + data_row(2, "")), "row 2 follows row 2"},
      {"row past the sheet", workbook(kHeader + "<row r=\"99999999999\"/>"), "past the last row a sheet may have"},
      {"column past the sheet", workbook(kHeader + "<row r=\"2\"><c r=\"ZZZZ2\"><v>1</v></c></row>"), "past the last column"},
      {"style that is not there", workbook(kHeader + data_row(2, "<c r=\"D2\" s=\"40\"><v>1</v></c>")),
       "plan!D2 names cell style 40, which the workbook does not have"},
      {"sheet part missing", [&] {
         Parts parts = workbook(kHeader);
         // Takes out the sheet, which is last because no shared strings were asked for. The
         // workbook and its relationships still point to it, so the lookup of the part is what
         // fails.
         parts.pop_back();
         return parts;
       }(), "part xl/worksheets/sheet1.xml: the part is missing"},
      {"not a workbook", Parts{{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", "<w/>"}},
       "an Office Open XML file, but not a workbook (it has no xl/workbook.xml)"},
      {"zip of something else", Parts{{"readme.txt", "hello"}}, "neither an Office Open XML workbook (.xlsx) nor an OpenDocument"},
      {"other OpenDocument", Parts{{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", "<x/>"}},
       "an OpenDocument file of type \"application/vnd.oasis.opendocument.text\", not a spreadsheet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case overwrites the same file, so the provider of one case must be gone before the next
    // is written; it is a temporary inside the lambda.
    const std::string path = make("damaged.xlsx", c.parts);
    expect_throws_naming<DatabaseError>([&] { open(path)->read_table("plan"); }, {path, c.named});
  }
}

TEST_F(HostileSheets, AnEmptyFormulaResultIsEmptyAndElementsOutsideTheCellsAreLeftAlone) {
  Parts parts = workbook(kHeader + data_row(2, "<c r=\"D2\" t=\"str\"><f>\"\"</f><v></v></c>"));
  // Replaces the sheet made above, of which only the surrounding parts are kept. The row in extLst
  // is numbered 1 and comes after row 2: taken for a sheet row it would either be refused as out
  // of order or add a change row.
  parts = with_part(parts, "xl/worksheets/sheet1.xml",
                    "<worksheet xmlns=\"" + kMain + "\"><sheetData>" + kHeader +
                        data_row(2, "<c r=\"D2\" t=\"str\"><f>\"\"</f><v></v></c>") +
                        "</sheetData><extLst><row r=\"1\"><c r=\"A1\"><v>x</v></c></row></extLst></worksheet>");
  const RowSet rows = open(make("empty.xlsx", parts))->read_table("plan");
  ASSERT_EQ(rows.rows.size(), 1u);
  // A formula whose stored result is an empty text gives the same value as no cell at all, a
  // default Value.
  EXPECT_EQ(rows.rows[0][3], Value());
}

TEST_F(HostileSheets, DamagedZipFilesAreNamed) {
  const std::string path = make("good.xlsx", workbook(kHeader + data_row(2, "<c r=\"D2\"><v>2</v></c>")));
  const std::string bytes = testing::read_bytes(path);
  // A zip file's directory stands at its end, so the first half has none. The error is expected
  // from opening alone, before a table is read.
  const std::string cut = dir_.write("cut.xlsx", bytes.substr(0, bytes.size() / 2));
  expect_throws_naming<DatabaseError>([&] { open(cut); }, {"cannot open spreadsheet \"" + cut + "\": it is not a zip file that can be read"});
  // minizip looks parts up in the whole directory: a large one is refused at once.
  Parts many = workbook(kHeader);
  // workbook(kHeader) has five parts: the content types, two relationship parts, the workbook and
  // the sheet. With 10001 more that makes 10006, the number in the message.
  for (int i = 0; i < 10001; ++i) many.push_back({"x/" + std::to_string(i), ""});
  const std::string crowded = make("crowded.xlsx", many);
  expect_throws_naming<DatabaseError>([&] { open(crowded); }, {"it holds 10006 parts, more than the 10000 a workbook may have"});
  // A flipped byte inside a packed part fails its check.
  std::string flipped = bytes;
  // The first match is the name in the part's local header, which stands right before its packed
  // bytes. The name is 24 characters long, so 40 bytes on is 16 bytes into what follows it.
  const std::size_t sheet = flipped.find("xl/worksheets/sheet1.xml");
  // XOR with a value other than 0 is sure to change the byte. Whether unpacking or the checksum
  // notices first depends on the data, so the test below asks only for the file and the part.
  flipped[sheet + 40] = static_cast<char>(flipped[sheet + 40] ^ 0x55);
  const std::string damaged = dir_.write("flipped.xlsx", flipped);
  expect_throws_naming<DatabaseError>([&] { open(damaged)->read_table("plan"); }, {"spreadsheet \"" + damaged + "\", part xl/worksheets/sheet1.xml"});
  // Two parts of one name: one reader shows the first, another the last.
  Parts twice = workbook(kHeader + data_row(2, "<c r=\"D2\"><v>2</v></c>"));
  // sheetX.xml is as long as sheet1.xml, so renaming it in the finished file moves no offset and
  // changes no stored length. Its cntnt is 3 where the first sheet has 2, so the two parts are not
  // interchangeable.
  twice.push_back({"xl/worksheets/sheetX.xml", "<worksheet xmlns=\"" + kMain + "\"><sheetData>" + kHeader +
                                                   data_row(2, "<c r=\"D2\"><v>3</v></c>") + "</sheetData></worksheet>"});
  std::string same_name = testing::read_bytes(make("twice.xlsx", twice));
  // The name stands in the part's local header and again in the directory, and both have to
  // change. A patched name no longer matches, so the search can go on from the same position and
  // still ends.
  for (std::size_t at = same_name.find("sheetX.xml"); at != std::string::npos; at = same_name.find("sheetX.xml", at))
    same_name[at + 5] = '1';
  const std::string doubled = dir_.write("doubled.xlsx", same_name);
  expect_throws_naming<DatabaseError>([&] { open(doubled)->read_table("plan"); },
                                      {"cannot open spreadsheet \"" + doubled + "\"", "two parts named xl/worksheets/sheet1.xml"});
}

TEST_F(HostileSheets, OpenDocumentRepeatsAreCountedNotCopied) {
  const std::string table = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
  const std::string office = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
  const std::string text = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
  // `rows` goes inside the one table "plan". The mimetype part tells a spreadsheet from other
  // OpenDocument files, as the case "other OpenDocument" above shows.
  const auto ods = [&](const std::string& rows) {
    return Parts{{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                 {"content.xml", "<office:document-content xmlns:office=\"" + office + "\" xmlns:table=\"" + table +
                                     "\" xmlns:text=\"" + text + "\"><office:body><office:spreadsheet><table:table table:name=\"plan\">" +
                                     rows + "</table:table></office:spreadsheet></office:body></office:document-content>"}};
  };
  const std::string cell = "<table:table-cell office:value-type=\"string\"><text:p>x</text:p></table:table-cell>";
  // The std::string in the middle is needed: two string literals cannot be joined with +.
  const std::string header = "<table:table-row>" + std::string("<table:table-cell office:value-type=\"string\"><text:p>fname</text:p></table:table-cell>") +
                             "<table:table-cell office:value-type=\"string\"><text:p>line</text:p></table:table-cell>"
                             "<table:table-cell office:value-type=\"string\"><text:p>item</text:p></table:table-cell>"
                             "<table:table-cell office:value-type=\"string\"><text:p>cntnt</text:p></table:table-cell></table:table-row>";
  // A billion empty rows and cells cost nothing.
  const std::string empty = make("empty.ods", ods(header + "<table:table-row table:number-rows-repeated=\"1000000000\">"
                                                           "<table:table-cell table:number-columns-repeated=\"1000000000\"/></table:table-row>"));
  EXPECT_EQ(open(empty)->read_table("plan").rows.size(), 0u);
  // Two million rows with a value go past the 1,048,576 a sheet may have. The message names A2,
  // where the repeat starts, not the first row that is too many.
  const std::string many_rows = make("rows.ods", ods(header + "<table:table-row table:number-rows-repeated=\"2000000\">" + cell + "</table:table-row>"));
  expect_throws_naming<DatabaseError>([&] { open(many_rows)->read_table("plan"); }, {"part content.xml: plan!A2 lies past the last row a sheet may have"});
  const std::string wide = make("wide.ods", ods(header + "<table:table-row><table:table-cell office:value-type=\"string\" "
                                                         "table:number-columns-repeated=\"99999999\"><text:p>x</text:p></table:table-cell></table:table-row>"));
  expect_throws_naming<DatabaseError>([&] { open(wide)->read_table("plan"); }, {"plan!A2 lies past the last column"});
  // Stands in for `line` and `item`, which hold whole numbers; a text in those columns could bring
  // an error of its own.
  const std::string number = "<table:table-cell office:value-type=\"float\" office:value=\"1\"/>";
  const std::string spaces = make("spaces.ods", ods(header + "<table:table-row>" + cell + number + number +
                                                    "<table:table-cell office:value-type=\"string\"><text:p><text:s text:c=\"999999999\"/>1</text:p></table:table-cell></table:table-row>"));
  // The 999,999,999 blanks asked for are cut to 1024, and the "1" after them makes 1025. The text
  // is shortened, not refused.
  EXPECT_EQ(std::get<std::string>(open(spaces)->read_table("plan").rows.at(0).at(3)).size(), 1025u);
}

// A few kilobytes can name one long text in every cell of a row: each copy
// is counted against the limit, and the reading ends with an error naming
// the file and the cell, while a row of a few copies is read.
TEST_F(HostileSheets, CopiesOfOneLongTextAreCountedAgainstTheLimit) {
  ZipLimits small;
  // The text read back at the end of this test is 1 MiB. A hundred copies of it would take some
  // 100 MiB against the 16 allowed, while the four of few.ods fit.
  small.most_bytes = 16u << 20;
  const struct {
    const char* name;
    bench::ZipParts parts;
    // Stops after "plan!" because which copy crosses the limit depends on how the memory is
    // counted, not on the file alone.
    const char* cell;
  } cases[] = {
      {"repeated.ods", bench::repeated_cell_ods(1024, 100), "part content.xml: plan!"},
      {"shared.xlsx", bench::shared_string_xlsx(1u << 20, 100), "part xl/worksheets/sheet1.xml: plan!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.file(c.name);
    bench::write_zip(path, c.parts, true);
    expect_throws_naming<DatabaseError>([&] { open(path, small)->read_table("plan"); },
                                        {"spreadsheet \"" + path + "\", " + c.cell,
                                         "needs more than the 16 MiB of memory a workbook may take"});
  }
  const std::string few = dir_.file("few.ods");
  bench::write_zip(few, bench::repeated_cell_ods(1024, 4));
  const RowSet rows = open(few, small)->read_table("plan");
  ASSERT_EQ(rows.rows.size(), 1u);
  EXPECT_EQ(std::get<std::string>(rows.rows[0][3]).size(), 1u << 20);
}

// The workbooks at full size (2.9 KB and 24 MiB on disk, gigabytes once
// every cell is a copy), each read in a child whose address space is capped
// a little above the limit: the reading ends with the error, not out of
// memory.
TEST_F(HostileSheets, FullSizeCopiesEndWithTheErrorNotOutOfMemory) {
  const struct {
    const char* name;
    bench::ZipParts parts;
  } cases[] = {
      {"repeated.ods", bench::repeated_cell_ods()},
      {"shared.xlsx", bench::shared_string_xlsx()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.file(c.name);
    bench::write_zip(path, c.parts, std::string(c.name).ends_with(".xlsx"));
    // The cap on address space holds for a whole process, so it is set in a child and the test
    // program itself stays free of it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // 1 GiB, twice the 512 MiB a workbook may take by default, leaves room for the program
      // itself and for memory that is not counted. Soft and hard limit are both set, so the child
      // cannot run past it.
      const rlimit cap{std::uint64_t{1} << 30, std::uint64_t{1} << 30};
      ::setrlimit(RLIMIT_AS, &cap);
      // Each way out ends in _exit, which skips destructors and exit handlers. The child is a copy
      // of the test program: returning from here would run the rest of the tests a second time and
      // tear down the fixture the parent still uses.
      try {
        open(path)->read_table("plan");
        ::_exit(1);
      } catch (const DatabaseError& error) {
        // Success needs both the path and the limit in the message, so a DatabaseError for another
        // reason gives 2, not 0.
        const std::string message = error.what();
        ::_exit(message.find(path) != std::string::npos && message.find("needs more than the 512 MiB") != std::string::npos ? 0 : 2);
      } catch (const std::bad_alloc&) {
        ::_exit(3);
      } catch (...) {
        ::_exit(4);
      }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit status means something only when the child ended by itself; a crash or an abort
    // shows up here as a signal.
    ASSERT_TRUE(WIFEXITED(status)) << "the reading ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: read whole, 2: another error, 3: out of memory, 4: something else";
  }
}

// A workbook whose sheets are named `names`; sheet i holds one row whose
// cntnt is i + 1.
Parts workbook_of_sheets(const std::vector<std::string>& names) {
  // Taken for its surrounding parts only. Its sheet is last and is dropped before the loop adds
  // the numbered ones; otherwise sheet1.xml would be in the list twice. Names go into the XML as
  // they are, so they must not hold & or a quote.
  Parts parts = workbook("");
  std::string sheets;
  std::string relations;
  parts.pop_back();
  for (std::size_t i = 0; i < names.size(); ++i) {
    // One number serves as sheet id, relationship id, file name and cntnt. That lets a test tell
    // from the value which sheet was read: with {"Plan", "plan"} a cntnt of 2 means "plan".
    const std::string n = std::to_string(i + 1);
    for (const std::string& piece : {std::string("<sheet name=\""), names[i], std::string("\" sheetId=\""), n,
                                     std::string("\" r:id=\"rId"), n, std::string("\"/>")})
      sheets += piece;
    for (const std::string& piece : {std::string("<Relationship Id=\"rId"), n, std::string("\" Type=\""), kRelations,
                                     std::string("/worksheet\" Target=\"worksheets/sheet"), n, std::string(".xml\"/>")})
      relations += piece;
    std::string sheet = "<worksheet xmlns=\"" + kMain + "\"><sheetData>";
    sheet += kHeader;
    sheet += data_row(2, "<c r=\"D2\"><v>" + n + "</v></c>");
    sheet += "</sheetData></worksheet>";
    parts.emplace_back("xl/worksheets/sheet" + n + ".xml", sheet);
  }
  // Both parts are replaced whole, so the shared strings relationship goes too; every text in
  // these sheets is inline.
  parts = with_part(parts, "xl/workbook.xml", "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRelations + "\"><sheets>" + sheets + "</sheets></workbook>");
  return with_part(parts, "xl/_rels/workbook.xml.rels",
                   "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + relations + "</Relationships>");
}

// Sheets that differ in case only: the one spelled as asked, else none
// without a word.
TEST_F(HostileSheets, SheetsThatDifferInCaseOnlyAreNeverTakenByGuess) {
  // Three names equal but for case, and one without a rival. "OTHER" finds "other", since a single
  // match may differ in case. "plan" finds the second sheet although "Plan" comes first, as an
  // exact spelling wins over matches already collected.
  const std::string path = make("cases.xlsx", workbook_of_sheets({"Plan", "plan", "PLAN", "other"}));
  const struct {
    const char* asked;
    const char* cntnt;
  } spelled[] = {{"Plan", "1"}, {"plan", "2"}, {"PLAN", "3"}, {"OTHER", "4"}};
  for (const auto& c : spelled) {
    SCOPED_TRACE(c.asked);
    const RowSet rows = open(path)->read_table(c.asked);
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0][3], Value(std::string(c.cntnt)));
  }
  // "pLAN" matches three sheets and is the spelling of none. The message lists them in the
  // workbook's order and leaves out "other".
  expect_throws_naming<DatabaseError>([&] { open(path)->read_table("pLAN"); },
                                      {path, "the sheets \"Plan\", \"plan\", \"PLAN\" all match \"pLAN\""});
}

TEST_F(HostileSheets, DamagedXlsFilesAreNamed) {
  // The literal holds no zero byte, so the std::string takes all eight; the zeros of the first
  // case come from the counted constructor.
  const std::string ole2 = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
  // Two files with nothing usable after the opening bytes, and a real workbook cut after 3000.
  // They may fail at different steps, so only the file's name is asked for in the message.
  const std::string cases[] = {ole2 + std::string(600, '\0'), ole2 + std::string(5000, '\xFF'),
                               testing::read_bytes(testing::test_data("sheets.xls")).substr(0, 3000)};
  for (const std::string& bytes : cases) {
    const std::string path = dir_.write("damaged.xls", bytes);
    expect_throws_naming<DatabaseError>([&] { open(path)->read_table("cdypflan"); }, {"spreadsheet \"" + path + "\""});
  }
}

}  // namespace
}  // namespace kelvane
