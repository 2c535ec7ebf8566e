// Workbooks built part by part for the spreadsheet benchmarks: an Office
// Open XML workbook of one sheet, or an OpenDocument spreadsheet, zipped
// through libzip.
#pragma once

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kelvane::bench {

using ZipParts = std::vector<std::pair<std::string, std::string>>;

// Writes `parts` as a zip file at `path`, deflated, or stored as they are
// (a part of many megabytes is written at once, and unpacks at a ratio of 1).
inline void write_zip(const std::filesystem::path& path, const ZipParts& parts, bool stored = false) {
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!zip) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
  for (const auto& [name, bytes] : parts) {
    zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    const zip_int64_t index = zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE);
    if (stored && index >= 0) zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  if (zip_close(zip) != 0) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

inline const std::string kSheetMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline const std::string kRelations = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The parts of a workbook whose one sheet "plan" holds `sheet_data` (the
// content of <sheetData>), with the shared strings and the cell styles'
// number formats given (numFmtIds, in cellXfs order).
inline ZipParts xlsx_parts(const std::string& sheet_data, const std::vector<std::string>& shared = {},
                           const std::vector<int>& cell_formats = {0, 2}) {
  std::string strings = "<sst xmlns=\"" + kSheetMain + "\">";
  for (const std::string& text : shared) strings += "<si><t>" + text + "</t></si>";
  strings += "</sst>";
  std::string styles = "<styleSheet xmlns=\"" + kSheetMain + "\"><cellXfs>";
  for (const int id : cell_formats) styles += "<xf numFmtId=\"" + std::to_string(id) + "\"/>";
  styles += "</cellXfs></styleSheet>";
  const std::string rel = "<Relationship Id=\"";
  return {
      {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + rel +
                          "rId1\" Type=\"" + kRelations + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml", "<workbook xmlns=\"" + kSheetMain + "\" xmlns:r=\"" + kRelations +
                              "\"><sheets><sheet name=\"plan\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + rel + "rId1\" Type=\"" +
           kRelations + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>" + rel + "rId2\" Type=\"" + kRelations +
           "/sharedStrings\" Target=\"sharedStrings.xml\"/>" + rel + "rId3\" Type=\"" + kRelations +
           "/styles\" Target=\"styles.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml", "<worksheet xmlns=\"" + kSheetMain + "\"><sheetData>" + sheet_data + "</sheetData></worksheet>"},
      {"xl/sharedStrings.xml", strings},
      {"xl/styles.xml", styles},
  };
}

inline const std::string kOdsTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
inline const std::string kOdsOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
inline const std::string kOdsText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";

// An OpenDocument spreadsheet whose one table "plan" holds `rows`.
inline ZipParts ods_parts(const std::string& rows) {
  return {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
          {"content.xml", "<office:document-content xmlns:office=\"" + kOdsOffice + "\" xmlns:table=\"" + kOdsTable +
                              "\" xmlns:text=\"" + kOdsText +
                              "\"><office:body><office:spreadsheet><table:table table:name=\"plan\">" + rows +
                              "</table:table></office:spreadsheet></office:body></office:document-content>"}};
}

// Workbooks that are small on disk and hold gigabytes once read cell by
// cell, both with the header fname, line, item, cntnt in row 1.
//
// One cell of `runs` times 1 024 spaces (32 MiB by default, spelt as that
// many <text:s/>), repeated over `columns` columns of row 2: some 3 KB packed.
inline ZipParts repeated_cell_ods(std::size_t runs = 32768, std::size_t columns = 16000) {
  std::string header = "<table:table-row>";
  for (const char* name : {"fname", "line", "item", "cntnt"})
    header += std::string("<table:table-cell office:value-type=\"string\"><text:p>") + name + "</text:p></table:table-cell>";
  header += "</table:table-row>";
  std::string cell = "<table:table-row><table:table-cell office:value-type=\"string\" table:number-columns-repeated=\"" +
                     std::to_string(columns) + "\"><text:p>";
  for (std::size_t i = 0; i < runs; ++i) cell += "<text:s text:c=\"1024\"/>";
  return ods_parts(header + cell + "</text:p></table:table-cell></table:table-row>");
}

// One shared string of `bytes` bytes named by `cells` cells of row 2 (24 MiB
// in 16 380 cells by default); write it stored, or it packs past the ratio
// a part may have.
inline ZipParts shared_string_xlsx(std::size_t bytes = std::size_t{24} << 20, std::size_t cells = 16380) {
  std::string rows = "<row r=\"1\">";
  for (const char* name : {"fname", "line", "item", "cntnt"})
    rows += std::string("<c t=\"inlineStr\"><is><t>") + name + "</t></is></c>";
  rows += "</row><row r=\"2\">";
  for (std::size_t i = 0; i < cells; ++i) rows += "<c t=\"s\"><v>0</v></c>";
  return xlsx_parts(rows + "</row>", {std::string(bytes, 'x')});
}

// One row of inline-string and number cells, columns from A.
inline std::string xlsx_row(std::size_t row, const std::vector<std::string>& cells) {
  std::string xml = "<row r=\"" + std::to_string(row) + "\">";
  for (const std::string& cell : cells) xml += cell;
  return xml + "</row>";
}

inline std::string read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace kelvane::bench
