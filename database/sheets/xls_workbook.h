// An Excel 97-2003 workbook (.xls), read through FreeXL.
#pragma once

#include <memory>
#include <string>

#include "workbook.h"

namespace kelvane {

// Throws DatabaseError naming the file when FreeXL cannot read it, or when
// it is protected by a password.
std::unique_ptr<Workbook> open_xls_workbook(const std::string& path);

}  // namespace kelvane
