// The report's path, checked before a run changes anything: the report
// must never replace the table it was made from or a file the run changes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"

namespace kelvane {

// The database file a connection string names ("Data Source"); empty when
// it names none.
std::string database_file_of(std::string_view connection_string);

// Throws ReportPathError (change_report.h) when the report at `report_path`
// would replace the table's file `database_path`, a parameter file of the
// run, or the backup copy of one, or when something is there that is not a
// regular file. Files are compared by device and inode where both exist, so
// other spellings and links count as the file they lead to, and by their
// full path otherwise. "-" and "" pass.
void check_report_path(const std::string& report_path, const std::string& database_path,
                       const std::vector<std::string>& fnames, FileSystem& files = system_files());

}  // namespace kelvane
