// Comparing the report's path with the files of the run.
#include "report_path_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "change_report.h"
#include "connection_string.h"
#include "parameter_path.h"

namespace kelvane {
namespace {

bool same_keyword(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

struct FileIdentity {
  std::optional<struct stat> status;  // after links, where the file is there
  std::filesystem::path full;
};

FileIdentity identity_of(const std::filesystem::path& path, FileSystem& files) {
  struct stat status {};
  FileIdentity identity{std::nullopt, full_path(files, path).value_or(path.lexically_normal())};
  if (files.status(path, status) == 0) identity.status = status;
  return identity;
}

bool same_file(const FileIdentity& a, const FileIdentity& b) {
  if (a.status && b.status)
    return a.status->st_dev == b.status->st_dev && a.status->st_ino == b.status->st_ino;
  return a.full == b.full;
}

}  // namespace

std::string database_file_of(std::string_view connection_string) {
  for (const ConnectionProperty& property : parse_connection_string(connection_string)) {
    if (!same_keyword(property.keyword, "Data Source")) continue;
    // As the provider reads it: trailing blanks are never part of the name.
    const std::size_t end = property.value.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : property.value.substr(0, end + 1);
  }
  return {};
}

void check_report_path(const std::string& report_path, const std::string& database_path,
                       const std::vector<std::string>& fnames, FileSystem& files) {
  if (report_path.empty() || report_path == "-") return;
  check_report_target(report_path, files);
  const FileIdentity report = identity_of(report_path, files);
  if (!database_path.empty() && same_file(report, identity_of(database_path, files)))
    throw ReportPathError(report_path, "is the table's own file \"" + database_path + "\"");
  for (const std::string& fname : fnames) {
    if (same_file(report, identity_of(parameter_file_path(fname), files)))
      throw ReportPathError(report_path, "is the parameter file \"" + fname + "\" of the run");
    if (same_file(report, identity_of(backup_file_path(fname), files)))
      throw ReportPathError(report_path,
                            "is the backup copy of the parameter file \"" + fname + "\" of the run");
  }
}

}  // namespace kelvane
