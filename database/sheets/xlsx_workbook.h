// An Office Open XML workbook (.xlsx, .xlsm): its package parts found
// through their relationships, its styles and shared strings read once,
// and a sheet's cells streamed row by row.
#pragma once

#include <memory>

#include "workbook.h"
#include "zip_archive.h"

namespace kelvane {

// Throws DatabaseError naming the file and the part.
std::unique_ptr<Workbook> open_xlsx_workbook(std::unique_ptr<ZipArchive> archive);

}  // namespace kelvane
