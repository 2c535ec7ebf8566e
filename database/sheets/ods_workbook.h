// An OpenDocument spreadsheet (.ods): its data styles read once, its
// sheets (tables) streamed row by row from content.xml.
#pragma once

#include <memory>

#include "workbook.h"
#include "zip_archive.h"

namespace kelvane {

// Throws DatabaseError naming the file and the part.
std::unique_ptr<Workbook> open_ods_workbook(std::unique_ptr<ZipArchive> archive);

}  // namespace kelvane
