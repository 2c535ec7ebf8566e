// An Excel 97-2003 workbook (.xls): its workbook stream taken out of the
// compound file, and the BIFF8 records a change table needs.
#pragma once

#include <memory>
#include <string>

#include "workbook.h"

namespace kelvane {

// Throws DatabaseError naming the file when it is no Excel 97-2003 workbook
// that can be read, is damaged, holds more than `limits.most_bytes`, or is
// protected by a password.
std::unique_ptr<Workbook> open_xls_workbook(FileSystem& files, const std::string& path, ZipLimits limits);

}  // namespace kelvane
