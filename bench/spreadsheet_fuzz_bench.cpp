// Thousands of damaged and hostile spreadsheets (.xlsx, .ods, .xls), each
// run by the tool itself without a window in a folder of its own: no run may
// crash, take longer than the hang limit, take 600 MiB or more, or change a
// parameter file and fail. Exit status 1 when a bound failed, each breach
// printed with its bound, limit, figure and workbook.
//   spreadsheet_fuzz_bench KELVANE [cases] [seed] [sample.xls] [xls]
// With "xls" last, every case is a mutated .xls file: the sample, and
// workbooks built here with number formats, formulas' stored results, truth
// values and errors, each in the compound file's mini stream and out of it.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "fuzz_bounds.h"
#include "testing/xls_maker.h"
#include "workbook_maker.h"

namespace {

namespace fs = std::filesystem;
using kelvane::bench::FuzzBounds;
using kelvane::bench::FuzzOutcome;
using kelvane::bench::ods_parts;
using kelvane::bench::xlsx_parts;
using kelvane::bench::ZipParts;

constexpr long kMemoryLimitMib = 600;
const char* const kParameterText = "a 1 2 3\r\nb 4.5 -6 7e3\r\n";
const char* const kParameterFiles[] = {"p0.par", "p1.par", "sub/p2.par"};

// What a case puts in its folder: a zip made of `parts`, or `bytes` as
// they are, or something that is no regular file.
struct CaseBook {
  // Only a label for the reports; the file's name is what decides how the case is run.
  std::string kind;
  std::string name;     // the file's name; the table is "plan" (cdypflan in .xls files)
  ZipParts parts;       // when not empty: zipped
  std::string bytes;
  // Looked at first by prepare_folder, before parts and bytes.
  std::string special;  // "fifo", "zero"
};

// The headings are inline strings, so a book keeps them even when its shared strings are replaced
// or damaged.
const std::string kHeader =
    "<row r=\"1\"><c t=\"inlineStr\"><is><t>fname</t></is></c><c t=\"inlineStr\"><is><t>line</t></is></c>"
    "<c t=\"inlineStr\"><is><t>item</t></is></c><c t=\"inlineStr\"><is><t>cntnt</t></is></c></row>";

// The text goes into the XML unescaped, so callers pass only what may stand there as it is.
std::string ods_text_cell(const std::string& text) {
  return "<table:table-cell office:value-type=\"string\"><text:p>" + text + "</text:p></table:table-cell>";
}
// The value is text, not a double, so a caller decides the exact characters of the attribute.
std::string ods_number_cell(const std::string& value) {
  return "<table:table-cell office:value-type=\"float\" office:value=\"" + value + "\"/>";
}
const std::string kOdsHeader = "<table:table-row>" + ods_text_cell("fname") + ods_text_cell("line") +
                               ods_text_cell("item") + ods_text_cell("cntnt") + "</table:table-row>";

class Generator {
 public:
  Generator(unsigned seed, std::string xls_sample, bool xls_only)
      : random_(seed), xls_sample_(std::move(xls_sample)), xls_only_(xls_only) {
    if (!xls_sample_.empty()) xls_samples_ = {xls_sample_};
    const std::string stream = built_xls_stream();
    xls_samples_.push_back(kelvane::testing::compound_file(stream));
    xls_samples_.push_back(kelvane::testing::compound_file(stream + std::string(5000, '\0')));
  }

  CaseBook make(std::size_t index) {
    if (xls_only_) return mutated_xls();
    switch (index % 6) {
      case 0: return mutated_zip();
      case 1: return mutated_xml();
      case 2: return hostile(index / 6);
      case 3: return mutated_xls();
      default: return valid_book();
    }
  }

 private:
  // Gives 0 to n - 1. An n of 0 is caught first, because n - 1 would wrap round to the largest
  // size_t.
  std::size_t below(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

  std::string number_text() {
    // Texts at or past the edge of what a number reader takes: 1e400 overflows a double, 4.94e-324
    // is about its smallest positive value, and others have a comma, a leading blank or nothing at
    // all.
    static const char* const kNumbers[] = {"1", "2.5", "-3", "1e308", "1e400", "nan", "inf", "0x10", "", "1,5",
                                           "99999999999", "-0", "4.94e-324", " 7", "1.4"};
    return kNumbers[below(std::size(kNumbers))];
  }

  // A cell of a random kind, as Excel would write it, and sometimes not.
  std::string xlsx_cell() {
    // The string index stays below 6 and the style index below 4, to match the lists random_xlsx
    // passes on. Indexes far outside them come from nasty_piece.
    switch (below(9)) {
      case 0: return "<c t=\"inlineStr\"><is><t>p" + std::to_string(below(3)) + ".par</t></is></c>";
      case 1: return "<c t=\"s\"><v>" + std::to_string(below(6)) + "</v></c>";
      case 2: return "<c s=\"" + std::to_string(below(4)) + "\"><v>" + number_text() + "</v></c>";
      case 3: return "<c t=\"b\"><v>1</v></c>";
      case 4: return "<c t=\"e\"><v>#N/A</v></c>";
      case 5: return "<c><f>1+1</f></c>";
      case 6: return "<c t=\"str\"><f>A1</f><v>x</v></c>";
      case 7: return "<c/>";
      default: return "<c><v>" + std::to_string(1 + below(2)) + "</v></c>";
    }
  }

  // Name, line and item always fit the parameter files; only the fourth cell is odd, in about one
  // row of four. The cells carry no references, so their place follows from their order.
  ZipParts random_xlsx(std::size_t rows) {
    std::string data = kHeader;
    for (std::size_t row = 0; row < rows; ++row) {
      data += "<row>" + std::string("<c t=\"inlineStr\"><is><t>") + kParameterFiles[below(3)] + "</t></is></c><c><v>" +
              std::to_string(1 + below(2)) + "</v></c><c><v>" + std::to_string(1 + below(3)) + "</v></c>" +
              (below(4) == 0 ? xlsx_cell() : "<c s=\"1\"><v>" + std::to_string(below(1000)) + ".25</v></c>") + "</row>";
    }
    return xlsx_parts(data, {"p0.par", "p1.par", "x", "7.5", "", "&lt;"}, {0, 2, 11, 14});
  }

  // The same table as random_xlsx but with a plain number in each fourth cell, so damage comes
  // only from a later mutate.
  ZipParts random_ods(std::size_t rows) {
    std::string data = kOdsHeader;
    for (std::size_t row = 0; row < rows; ++row) {
      data += "<table:table-row>" + ods_text_cell(kParameterFiles[below(3)]) + ods_number_cell(std::to_string(1 + below(2))) +
              ods_number_cell(std::to_string(1 + below(3))) + ods_number_cell(std::to_string(below(1000)) + ".5") +
              "</table:table-row>";
    }
    return ods_parts(data);
  }

  // An undamaged container, at times with no rows under the headings, as below(30) can give 0.
  CaseBook valid_book() {
    if (below(2) == 0) return {"valid .xlsx", "plan.xlsx", random_xlsx(below(30)), "", ""};
    return {"valid .ods", "plan.ods", random_ods(below(30)), "", ""};
  }

  std::string nasty_piece() {
    // Pieces that break XML or its limits: NUL and a lone surrogate as character references, half
    // a UTF-8 sequence, 2 to the power 32 as a value, and a cell one row past the last row,
    // 1048576.
    static const char* const kPieces[] = {"<", ">", "&", "&amp;", "&#0;", "&#xD800;", "]]>", "<!--", "\"", "'", "<c>",
                                          "</row>", "<row r=\"0\">", " r=\"XFD1048577\"", " s=\"999999\"", " t=\"s\"",
                                          "<v>4294967296</v>", "\xFF\xFE", "\xC3", "<!DOCTYPE x>", "<?xml?>", "\0",
                                          "table:number-rows-repeated=\"9999999\"", "<text:s text:c=\"99999999\"/>"};
    std::string piece = kPieces[below(std::size(kPieces))];
    // The entry "\0" arrives as an empty string, because a C string ends at its first NUL. Here it
    // becomes the one NUL byte it stands for.
    if (piece.empty()) piece.assign(1, '\0');
    return piece;
  }

  // Makes the changes one after another, each on the result of the last, so a cut can drop what
  // earlier changes added. An empty string works too: the position is then 0.
  void mutate(std::string& bytes, std::size_t changes) {
    for (std::size_t n = 0; n < changes; ++n) {
      // The position may equal the size, so that insertions can land at the very end; erase and
      // substr accept that too, and only the overwriting of a byte needs its own test.
      const std::size_t at = below(bytes.size() + 1);
      switch (below(5)) {
        case 0: if (at < bytes.size()) bytes[at] = static_cast<char>(below(256)); break;
        case 1: bytes.insert(at, nasty_piece()); break;
        case 2: bytes.erase(at, below(20)); break;
        // Repeats up to 199 bytes in place, which doubles tags or header fields that should occur
        // once.
        case 3: bytes.insert(at, bytes.substr(at, below(200))); break;
        default: bytes.resize(at); break;
      }
    }
  }

  // Damages the finished archive, so the container's own structure is hit. The zip goes through a
  // scratch file, as write_zip puts its result at a path, and the process id keeps parallel runs
  // apart.
  CaseBook mutated_zip() {
    const bool ods = below(2) == 0;
    const fs::path scratch = fs::temp_directory_path() / ("fuzz-zip-" + std::to_string(::getpid()));
    kelvane::bench::write_zip(scratch, ods ? random_ods(1 + below(20)) : random_xlsx(1 + below(20)));
    std::string bytes = kelvane::bench::read_whole(scratch);
    fs::remove(scratch);
    // A flipped byte inside a deflated part fails its CRC; a few in the
    // directories make libzip read odd sizes and offsets.
    mutate(bytes, 1 + below(4));
    // With parts left empty, prepare_folder writes these bytes as they are and does not zip them
    // again.
    return {ods ? "mutated .ods zip" : "mutated .xlsx zip", ods ? "plan.ods" : "plan.xlsx", {}, bytes, ""};
  }

  // Damages the text of one part before zipping. The archive itself is then intact and its
  // checksums fit the damaged text, so the damage gets past the unzipping, which in mutated_zip
  // may stop it.
  CaseBook mutated_xml() {
    const bool ods = below(2) == 0;
    ZipParts parts = ods ? random_ods(1 + below(20)) : random_xlsx(1 + below(20));
    auto& part = parts[below(parts.size())];
    mutate(part.second, 1 + below(6));
    return {ods ? "mutated .ods part" : "mutated .xlsx part", ods ? "plan.ods" : "plan.xlsx", parts, "", ""};
  }

  CaseBook mutated_xls() {
    std::string bytes = xls_only_ ? xls_samples_[below(xls_samples_.size())] : xls_sample_;
    // Whole words set to the compound file's special sector numbers, to
    // sizes and to small numbers hit its chains and counts where they lie.
    if (xls_only_ && below(2) == 0) {
      static const std::uint32_t kWords[] = {0, 1, 2, 7, 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD, 0x7FFFFFFF, 4096, 4095, 65535};
      for (std::size_t n = 1 + below(4); n > 0 && bytes.size() >= 4; --n) {
        bytes.replace(below(bytes.size() / 4) * 4, 4, kelvane::testing::le32(kWords[below(std::size(kWords))]));
      }
      return {"mutated .xls words", "plan.xls", {}, bytes, ""};
    }
    mutate(bytes, 1 + below(8));
    return {"mutated .xls", "plan.xls", {}, bytes, ""};
  }

  // A sheet "cdypflan" that changes the parameter files, in every kind of
  // cell a change table reads and some it refuses.
  static std::string built_xls_stream() {
    kelvane::testing::XlsBook book;
    const int fixed = book.add_format("0.00");
    const int percent = book.add_format("0.0%");
    kelvane::testing::XlsSheet& sheet = book.sheet("cdypflan");
    sheet.text(0, 0, "fname").text(0, 1, "line").text(0, 2, "item").text(0, 3, "cntnt").text(0, 4, "note");
    sheet.text(1, 0, "p0.par").numbers(1, 1, {1, 2}).number(1, 3, 7, fixed).boolean(1, 4, true);
    sheet.label(2, 0, "p1.par").numbers(2, 1, {2, 3}).formula_number(2, 3, 0.1 + 0.2).error(2, 4, 0x2A);
    sheet.text(3, 0, "sub/p2.par").rk(3, 1, 1u << 2 | 2).rk(3, 2, 3u << 2 | 2).formula_text(3, 3, "1.25").number(3, 4, 1, percent);
    book.sheet("other").formula_truth(0, 0, true).formula_error(1, 1, 0x07).number(2, 2, 1e308, fixed);
    return book.stream();
  }

  CaseBook hostile(std::size_t which);

  std::mt19937 random_;
  std::string xls_sample_;
  bool xls_only_;
  std::vector<std::string> xls_samples_;
  std::map<std::size_t, CaseBook> made_;  // the costly hostile books, made once
};

// Highly compressible filler would meet the ratio cap first, and one long
// token the cap on what the XML parser holds: small elements, one in a
// hundred with a random letter, pack some 100 to 1, so the total is what
// stops them.
std::string loose_filler(std::size_t bytes, std::mt19937& random) {
  std::string filler;
  // The longest piece is 9 bytes and is added only while the size is below bytes, so the end is at
  // most bytes + 8. Reserving that much keeps a 600 MiB string from being copied as it grows.
  filler.reserve(bytes + 8);
  for (std::size_t n = 0; filler.size() < bytes; ++n) {
    filler += n % 100 == 0 ? std::string("<a ") + static_cast<char>('a' + random() % 26) + "=\"\"/>" : "<a/>";
  }
  return filler;
}

// Builds one of 24 fixed kinds, each aimed at one limit or assumption of a reader. Later calls for
// a kind return the stored book, so its random content stays that of the first time.
CaseBook Generator::hostile(std::size_t which) {
  const std::size_t kind = which % 24;
  if (auto made = made_.find(kind); made != made_.end()) return made->second;
  CaseBook book;
  // A row left open after name, line and item; the cases that use it add the fourth cell and the
  // closing tag.
  const std::string row2 = "<row>" + std::string("<c t=\"inlineStr\"><is><t>p0.par</t></is></c><c><v>1</v></c><c><v>1</v></c>");
  switch (kind) {
    case 0: book = {"zip bomb: 300 MiB of blanks", "plan.xlsx", xlsx_parts(kHeader + std::string(300u << 20, ' ')), "", ""}; break;
    case 1: book = {"600 MiB unpacked below the ratio cap", "plan.xlsx", xlsx_parts(kHeader + loose_filler(600u << 20, random_)), "", ""}; break;
    // Each entity is ten of the one before: a is 10 letters, f is 1 000 000, so the cell would
    // expand to 3 000 000. The cases that replace parts by index rely on the order in which
    // xlsx_parts returns them.
    case 2: book = {"billion laughs", "plan.xlsx", xlsx_parts(kHeader), "", ""};
      book.parts[4].second = "<!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                             "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                             "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">]>"
                             "<w><sheetData>" + kHeader + row2 + "<c t=\"inlineStr\"><is><t>&f;&f;&f;</t></is></c></row></sheetData></w>";
      break;
    case 3: book = {"external entity", "plan.xlsx", xlsx_parts(kHeader), "", ""};
      // A parser that follows external entities would put the text of a local file into the first
      // shared string.
      book.parts[5].second = "<!DOCTYPE s [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><sst><si><t>&x;</t></si></sst>";
      break;
    case 4: {
      // The elements are never closed, so the depth reaches a million; a reader that recurses for
      // each level would run out of stack.
      std::string deep;
      for (int i = 0; i < 1000000; ++i) deep += "<a>";
      book = {"a million nested elements", "plan.xlsx", xlsx_parts(kHeader + deep), "", ""};
      break;
    }
    // A single attribute value, which a parser has to hold as one token, unlike the many small
    // elements of the filler.
    case 5: book = {"50 MiB attribute", "plan.xlsx", xlsx_parts("<row r=\"1\" x=\"" + std::string(50u << 20, 'x') + "\"/>"), "", ""}; break;
    case 6: book = {"20 MiB cell", "plan.xlsx", xlsx_parts(kHeader + row2 + "<c t=\"inlineStr\"><is><t>" + std::string(20u << 20, '7') + "</t></is></c></row>"), "", ""}; break;
    // The repeated cell has text, so it cannot be passed over as blank padding at the end of a
    // row.
    case 7: book = {"cell repeated 1e9 columns", "plan.ods", ods_parts(kOdsHeader + "<table:table-row><table:table-cell table:number-columns-repeated=\"1000000000\" office:value-type=\"string\"><text:p>x</text:p></table:table-cell></table:table-row>"), "", ""}; break;
    // Each repeat is a complete change for p0.par, and 2 000 000 is more than the 1 048 576 rows
    // of a sheet.
    case 8: book = {"row repeated 2e6 times", "plan.ods", ods_parts(kOdsHeader + "<table:table-row table:number-rows-repeated=\"2000000\">" + ods_text_cell("p0.par") + ods_number_cell("1") + ods_number_cell("1") + ods_number_cell("2") + "</table:table-row>"), "", ""}; break;
    // A few bytes of XML ask for a text of 1 000 000 000 blanks, so the size of the part gives no
    // warning.
    case 9: book = {"1e9 spaces", "plan.ods", ods_parts(kOdsHeader + "<table:table-row>" + ods_text_cell("p0.par") + ods_number_cell("1") + ods_number_cell("1") + "<table:table-cell office:value-type=\"string\"><text:p><text:s text:c=\"1000000000\"/></text:p></table:table-cell></table:table-row>"), "", ""}; break;
    case 10: {
      std::string sheets;
      // All the names lead to the same relationship, so the load is the list of sheets and not
      // their content.
      for (int i = 0; i < 20000; ++i) sheets += "<sheet name=\"s" + std::to_string(i) + "\" r:id=\"rId1\"/>";
      book = {"20 000 sheets", "plan.xlsx", xlsx_parts(kHeader), "", ""};
      book.parts[2].second = "<workbook xmlns:r=\"" + kelvane::bench::kRelations + "\"><sheets>" + sheets + "</sheets></workbook>";
      break;
    }
    case 11: {
      std::string strings;
      // Nine million empty strings are only 45 MB of XML; the cost lies in the number of entries a
      // reader keeps.
      for (int i = 0; i < 9000000; ++i) strings += "<si/>";
      book = {"9 million shared strings", "plan.xlsx", xlsx_parts(kHeader), "", ""};
      book.parts[5].second = "<sst>" + strings + "</sst>";
      break;
    }
    case 12: book = {"100 000 cell styles", "plan.xlsx", xlsx_parts(kHeader, {}, std::vector<int>(100000, 2)), "", ""}; break;
    // XFE is the column after XFD and 1048577 the row after 1048576, so both are one past the
    // largest sheet.
    case 13: book = {"row and column past the sheet", "plan.xlsx", xlsx_parts(kHeader + "<row r=\"1048577\"><c r=\"XFE1048577\"><v>1</v></c></row>"), "", ""}; break;
    case 14: book = {"100 000 rows", "plan.xlsx", random_xlsx(100000), "", ""}; break;
    case 15: {
      ZipParts parts;
      // The empty parts go in front of the real ones, so a search through the directory has to
      // pass them all.
      for (int i = 0; i < 100000; ++i) parts.push_back({"x/" + std::to_string(i), ""});
      const ZipParts workbook = xlsx_parts(kHeader);
      parts.insert(parts.end(), workbook.begin(), workbook.end());
      book = {"100 000 parts", "plan.xlsx", parts, "", ""};
      break;
    }
    // The end record alone, 4 + 18 = 22 bytes, is a complete zip without entries. The explicit
    // length keeps the string independent of where a NUL might end it.
    case 16: book = {"empty zip", "plan.xlsx", {}, std::string("PK\x05\x06", 4) + std::string(18, '\0'), ""}; break;
    // The header is right and the 65536 bytes after it are random, so a check of the first bytes
    // lets it through.
    case 17: book = {"OLE2 header and noise", "plan.xls", {}, [this] {
                       std::string b = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
                       for (int i = 0; i < 1 << 16; ++i) b += static_cast<char>(below(256));
                       return b;
                     }(), ""}; break;
    // Opening a fifo for reading normally blocks until a writer comes, and here none does.
    case 18: book = {"fifo", "plan.xlsx", {}, "", "fifo"}; break;
    // Reading to the end would never finish, as /dev/zero has no end.
    case 19: book = {"link to /dev/zero", "plan.xlsx", {}, "", "zero"}; break;
    case 20: book = {"sheet part outside the package", "plan.xlsx", xlsx_parts(kHeader), "", ""};
      book.parts[3].second = "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"../../../../etc/passwd\"/></Relationships>";
      break;
    case 21: book = {"names outside the folder", "plan.xlsx", xlsx_parts(kHeader + "<row><c t=\"inlineStr\"><is><t>../p0.par</t></is></c><c><v>1</v></c><c><v>1</v></c><c><v>2</v></c></row><row><c t=\"inlineStr\"><is><t>/dev/zero</t></is></c><c><v>1</v></c><c><v>1</v></c><c><v>2</v></c></row>"), "", ""}; break;
    case 22: book = {"a .docx", "plan.xlsx", {{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", "<w/>"}}, "", ""}; break;
    // Kind 23: the first third of the sample, so tables at the front can point past the end.
    default: book = {"xls cut short", "plan.xls", {}, xls_sample_.substr(0, xls_sample_.size() / 3), ""}; break;
  }
  // Kept zipped, and made once: writing 600 MiB costs seconds, and what
  // this process holds when it forks would count as the child's memory.
  if (!book.parts.empty()) {
    const fs::path scratch = fs::temp_directory_path() / ("fuzz-zip-" + std::to_string(::getpid()));
    kelvane::bench::write_zip(scratch, book.parts);
    book.bytes = kelvane::bench::read_whole(scratch);
    // prepare_folder must now take the bytes; with parts still filled it would zip them again for
    // each use.
    book.parts.clear();
    fs::remove(scratch);
  }
  made_[kind] = book;
  return book;
}

FuzzOutcome run_case(const std::string& kelvane, const fs::path& folder, const CaseBook& book) {
  const std::string table = book.name.ends_with(".xls") ? "CL=cdypflan" : "CL=plan";
  return kelvane::bench::run_fuzz_case(
      {kelvane, "--no-window", "-C", folder.string(), "DB=" + book.name, table, "T=0", "GO"}, folder);
}

void prepare_folder(const fs::path& folder, const CaseBook& book) {
  // Starting from nothing keeps edits and books of the last case out of this one. remove_all
  // deletes a link itself and not what it points to.
  fs::remove_all(folder);
  fs::create_directories(folder / "sub");
  for (const char* name : kParameterFiles) std::ofstream(folder / name, std::ios::binary) << kParameterText;
  const fs::path path = folder / book.name;
  // The first match wins: special, then parts, then bytes. An empty book with none of them becomes
  // an empty file.
  if (book.special == "fifo") {
    ::mkfifo(path.c_str(), 0600);
  } else if (book.special == "zero") {
    fs::create_symlink("/dev/zero", path);
  } else if (!book.parts.empty()) {
    kelvane::bench::write_zip(path, book.parts);
  } else {
    std::ofstream(path, std::ios::binary) << book.bytes;
  }
}

// What a failing run changed of the parameter files; empty when it passed
// or left them all as they were.
std::string changed_on_failure(const fs::path& folder, const FuzzOutcome& outcome) {
  if (outcome.exit_status == 0) return {};
  std::string changed;
  for (const char* name : kParameterFiles) {
    if (kelvane::bench::read_whole(folder / name) != kParameterText)
      changed += (changed.empty() ? "" : ", ") + std::string(name);
  }
  return changed.empty() ? changed : changed + " changed by a run that exited " + std::to_string(outcome.exit_status);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s KELVANE [cases] [seed] [sample.xls] [xls]\n", argv[0]);
    return 2;
  }
  const std::string kelvane = fs::absolute(argv[1]).string();
  const std::size_t cases = argc > 2 ? std::stoul(argv[2]) : 3000;
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::stoul(argv[3])) : 1;
  const std::string xls_sample = argc > 4 ? kelvane::bench::read_whole(argv[4]) : std::string();
  const fs::path folder = fs::temp_directory_path() / ("sheet-fuzz-" + std::to_string(::getpid()));
  const bool xls_only = argc > 5 && std::string(argv[5]) == "xls";
  Generator generator(seed, xls_sample, xls_only);
  FuzzBounds bounds(kMemoryLimitMib);
  std::map<int, std::size_t> by_exit;
  for (std::size_t i = 0; i < cases; ++i) {
    const CaseBook book = generator.make(i);
    if (book.name.ends_with(".xls") && xls_sample.empty() && !xls_only) continue;
    prepare_folder(folder, book);
    const FuzzOutcome outcome = run_case(kelvane, folder, book);
    const std::string input = "case " + std::to_string(i) + " (" + book.kind + ")";
    by_exit[outcome.exit_status]++;
    if (outcome.signal != 0 && !outcome.hung) {
      fs::copy_file(folder / book.name, "sheet-fuzz-crash-" + std::to_string(i) + "-" + book.name,
                    fs::copy_options::overwrite_existing);
    }
    bounds.check_run(input, outcome);
    bounds.check_files(input, changed_on_failure(folder, outcome));
  }
  fs::remove_all(folder);
  std::printf("%zu workbooks (seed %u)\n", cases, seed);
  std::printf("exit statuses:");
  for (const auto& [status, count] : by_exit) std::printf(" %d: %zu", status, count);
  std::printf("\n");
  return bounds.finish();
}
