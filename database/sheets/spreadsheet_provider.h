// A spreadsheet as the database: each sheet is a table, named as the sheet.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "database_file_kind.h"
#include "provider.h"
#include "zip_archive.h"

namespace kelvane {

// Reads the sheet list at once, so that a file that is not a workbook fails
// at connect. Throws DatabaseError naming the file and the part.
std::unique_ptr<Provider> open_spreadsheet_provider(FileSystem& files, const std::string& path, DatabaseKind kind,
                                                    ZipLimits limits = {});

// The one sheet of the workbook at `path`, which then needs no name; nothing
// when the file is not a workbook, cannot be read, or has more sheets.
std::optional<std::string> only_sheet_of(FileSystem& files, const std::string& path);

}  // namespace kelvane
