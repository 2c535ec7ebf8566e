// A spreadsheet file's sheets, whatever its kind: an Office Open XML
// workbook (.xlsx, .xlsm), an OpenDocument spreadsheet (.ods) or an Excel
// 97-2003 workbook (.xls).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "database_file_kind.h"
#include "sheet_cells.h"
#include "sheet_memory.h"
#include "zip_archive.h"

namespace kelvane {

class Workbook {
 public:
  // What the readers and the rows they hand on may hold, all together.
  explicit Workbook(std::uint64_t most_bytes = ZipLimits{}.most_bytes) : memory_(most_bytes) {}
  virtual ~Workbook() = default;
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;
  // The sheets' names, in the workbook's order.
  virtual std::vector<std::string> sheet_names() const = 0;
  // Hands the sheet's rows to `sink`, in the file's order. Throws
  // DatabaseError naming the file, the part and, where there is one, the
  // cell.
  virtual void read_sheet(std::size_t index, SheetRowSink& sink) = 0;
  // The count the readers hold their copies against, and a sink its rows.
  SheetMemory& memory() { return memory_; }

 private:
  SheetMemory memory_;
};

// Opens the workbook at `path`, of the kind its first bytes told, and reads
// its list of sheets. Throws DatabaseError naming the file (and the part)
// when it is not a workbook that can be read.
std::unique_ptr<Workbook> open_workbook(FileSystem& files, const std::string& path, DatabaseKind kind,
                                        ZipLimits limits = {});

}  // namespace kelvane
