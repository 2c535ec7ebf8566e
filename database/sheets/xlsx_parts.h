// The parts of an Office Open XML workbook besides its sheets: the
// relationships that say where each part is, the sheet list, the number
// formats of the cell styles and the shared strings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sheet_memory.h"
#include "sheet_number_format.h"
#include "zip_archive.h"

namespace kelvane {

struct XlsxRelationship {
  std::string id;
  std::string type;    // the type's last word: "officeDocument", "worksheet", "styles"...
  std::string target;  // the part's name in the archive
};

// The relationships of `part` ("xl/workbook.xml" has "xl/_rels/workbook.xml.rels";
// "" stands for the package's own, "_rels/.rels"), with targets made part
// names. None when the file has no such part.
std::vector<XlsxRelationship> read_xlsx_relationships(ZipArchive& archive, const std::string& part);

struct XlsxSheetEntry {
  std::string name;
  std::string relationship_id;
};

std::vector<XlsxSheetEntry> read_xlsx_sheet_list(ZipArchive& archive, const std::string& workbook_part);

// The number format of each cell style (cellXfs), by the style's index.
std::vector<NumberFormat> read_xlsx_cell_formats(ZipArchive& archive, const std::string& styles_part);

// The shared strings, each whole (rich text runs joined, phonetic hints
// left out), kept in one buffer.
class SharedStrings {
 public:
  void add(std::string_view text);
  std::size_t size() const { return ends_.size(); }
  std::string_view at(std::size_t index) const;

 private:
  std::string bytes_;
  std::vector<std::uint64_t> ends_;
};

// Each string is held against `held` as it is read: a part past the limit
// is refused, naming the string.
SharedStrings read_xlsx_shared_strings(ZipArchive& archive, const std::string& part, HeldBytes& held);

}  // namespace kelvane
