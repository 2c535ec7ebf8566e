// A zip file is a workbook by its parts: Office Open XML names its content
// types in [Content_Types].xml, OpenDocument its type in `mimetype`.
#include "workbook.h"

#include "database_errors.h"
#include "ods_workbook.h"
#include "xls_workbook.h"
#include "xlsx_workbook.h"

namespace kelvane {
namespace {

// Chooses which reader opens a spreadsheet. open_workbook trusts the kind its caller found: kXls
// goes straight to the .xls reader, and every other kind is opened as a zip archive, whose part
// names then decide. The archive is handed over to the chosen reader, so the parts are looked up
// before it is moved.
constexpr std::string_view kOdsType = "application/vnd.oasis.opendocument.spreadsheet";

std::unique_ptr<Workbook> open_zip_workbook(FileSystem& files, const std::string& path, ZipLimits limits) {
  auto archive = std::make_unique<ZipArchive>(files, path, limits);
  if (archive->has("[Content_Types].xml")) return open_xlsx_workbook(std::move(archive));
  if (archive->has("mimetype")) {
    const std::string type = archive->read_small("mimetype", 256);
    // The whole part must equal the type: even a trailing newline, or a text document's type,
    // leads to the error below.
    if (type == kOdsType) return open_ods_workbook(std::move(archive));
    throw DatabaseError("cannot open spreadsheet \"" + path + "\": it is an OpenDocument file of type \"" + type +
                        "\", not a spreadsheet (" + std::string(kOdsType) + ")");
  }
  throw DatabaseError("cannot open spreadsheet \"" + path +
                      "\": it is a zip file, but neither an Office Open XML workbook (.xlsx) nor an OpenDocument "
                      "spreadsheet (.ods)");
}

}  // namespace

std::unique_ptr<Workbook> open_workbook(FileSystem& files, const std::string& path, DatabaseKind kind,
                                        ZipLimits limits) {
  if (kind == DatabaseKind::kXls) return open_xls_workbook(files, path, limits);
  return open_zip_workbook(files, path, limits);
}

}  // namespace kelvane
