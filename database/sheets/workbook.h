// A spreadsheet file's sheets, whatever its kind: an Office Open XML
// workbook (.xlsx, .xlsm), an OpenDocument spreadsheet (.ods) or an Excel
// 97-2003 workbook (.xls).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "database_file_kind.h"
#include "sheet_cells.h"
#include "zip_archive.h"

namespace kelvane {

class Workbook {
 public:
  virtual ~Workbook() = default;
  // The sheets' names, in the workbook's order.
  virtual std::vector<std::string> sheet_names() const = 0;
  // Hands the sheet's rows to `sink`, in the file's order. Throws
  // DatabaseError naming the file, the part and, where there is one, the
  // cell.
  virtual void read_sheet(std::size_t index, SheetRowSink& sink) = 0;
};

// Opens the workbook at `path`, of the kind its first bytes told, and reads
// its list of sheets. Throws DatabaseError naming the file (and the part)
// when it is not a workbook that can be read.
std::unique_ptr<Workbook> open_workbook(FileSystem& files, const std::string& path, DatabaseKind kind,
                                        ZipLimits limits = {});

}  // namespace kelvane
