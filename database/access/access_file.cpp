// The table list of an Access file, read from its system table MSysObjects:
// local tables (Type 1), links to tables of other Access files (Type 6) and
// ODBC links (Type 4).
// libmdb's own catalog reader parses property blobs and hangs or aborts on
// some damaged files; the rows of MSysObjects alone are safe to read.
#include "access_file.h"

#include <algorithm>

#include "access_header.h"
#include "database_errors.h"
#include "database_file_kind.h"
#include "database_path.h"
#include "mdb_handles.h"
#include "mdb_table_reader.h"
#include "name_compare.h"

namespace kelvane {
namespace {

// Opens an Access file and keeps the names of its user tables and links, so that lookups by name
// read nothing more. The constructor checks the kind and the protection, opens the libmdb handle,
// and passes the rows of MSysObjects through CatalogCollector, whose result becomes the three
// member lists. A table reference found in them goes to read_table, which reads through the same
// handle.
const MdbTableRef kSystemObjects{"MSysObjects", 2};
constexpr std::int64_t kTableType = 1;
constexpr std::int64_t kOdbcLinkType = 4;
constexpr std::int64_t kLinkType = 6;
constexpr std::uint32_t kSystemFlags = 0x80000002;
constexpr std::uint32_t kPageMask = 0x00FFFFFF;
constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);

struct Catalog {
  std::vector<MdbTableRef> tables;
  std::vector<AccessLink> links;
  std::vector<TableListing> listing;
};

// Collects the rows of MSysObjects that are user tables and links. A file
// of a version without link columns simply has no links.
class CatalogCollector : public TableRowSink {
 public:
  // Must run before row, which picks its values by the positions found here. Id, Name, Type and
  // Flags are required, while the three link columns may stay kAbsent and then read as empty text.
  void begin(const std::vector<TableColumn>& columns) override {
    const auto index_of = [&](std::string_view name) {
      const auto found = std::find_if(columns.begin(), columns.end(),
                                      [&](const TableColumn& c) { return same_name(c.name, name); });
      return found == columns.end() ? kAbsent : static_cast<std::size_t>(found - columns.begin());
    };
    id_ = index_of("Id");
    name_ = index_of("Name");
    type_ = index_of("Type");
    flags_ = index_of("Flags");
    database_ = index_of("Database");
    foreign_name_ = index_of("ForeignName");
    connect_ = index_of("Connect");
    for (const std::size_t needed : {id_, name_, type_, flags_}) {
      if (needed == kAbsent) throw DatabaseError("a column of MSysObjects is missing");
    }
  }

  void row(const std::vector<Value>& values) override {
    const auto* type = std::get_if<std::int64_t>(&values[type_]);
    const auto* flags = std::get_if<std::int64_t>(&values[flags_]);
    const auto* name = std::get_if<std::string>(&values[name_]);
    if (!type || !name) return;
    // Either bit of kSystemFlags is enough to drop the row. The cast keeps the low 32 bits, so a
    // negative value still matches: -2147483648 becomes 0x80000000, whose top bit is in the mask.
    // A row whose Flags holds no integer is kept.
    if (flags && (static_cast<std::uint32_t>(*flags) & kSystemFlags) != 0) return;
    if (*type == kTableType) {
      const auto* id = std::get_if<std::int64_t>(&values[id_]);
      if (!id) return;
      // Only the low 24 bits of Id go into the reference: 0x01000123 gives 0x123.
      catalog_.tables.push_back({*name, static_cast<std::uint32_t>(*id) & kPageMask});
      catalog_.listing.push_back({*name, ""});
    } else if (*type == kLinkType || *type == kOdbcLinkType) {
      AccessLink link{*name, text(values, database_), text(values, foreign_name_), text(values, connect_),
                      *type == kOdbcLinkType};
      // Without a database there is no file to follow the link to, so it is neither listed nor
      // found by name. An ODBC link is kept even so, which lets AccessFileSet refuse it by name.
      if (!link.odbc && link.database.empty()) return;
      catalog_.listing.push_back({*name, link_note(link)});
      catalog_.links.push_back(std::move(link));
    }
  }

  Catalog take() { return std::move(catalog_); }

 private:
  static std::string text(const std::vector<Value>& values, std::size_t column) {
    if (column == kAbsent) return {};
    const auto* value = std::get_if<std::string>(&values[column]);
    return value ? *value : std::string();
  }

  std::size_t id_ = 0, name_ = 0, type_ = 0, flags_ = 0;
  std::size_t database_ = kAbsent, foreign_name_ = kAbsent, connect_ = kAbsent;
  Catalog catalog_;
};

}  // namespace

struct AccessFile::Handle {
  MdbHandlePtr mdb;
};

// Read again when the file is opened again: it may have been replaced since.
AccessFile::AccessFile(FileSystem& files, const std::string& path)
    : AccessFile(files, path, read_database_head(files, path)) {}

AccessFile::AccessFile(FileSystem& files, std::string path, const DatabaseHead& head) : path_(std::move(path)) {
  if (head.kind != DatabaseKind::kAccess) {
    throw DatabaseError("cannot open database \"" + shown_path(files, path_) + "\": it is not an Access file");
  }
  // Comes before libmdb opens the file, so that a protected file is reported with its cause and
  // not as a damaged one.
  refuse_protected_access_file(files, path_, head.bytes);
  handle_ = std::make_unique<Handle>(Handle{open_mdb(files, path_)});
  CatalogCollector collector;
  try {
    read_mdb_table(handle_->mdb.get(), kSystemObjects, path_, collector);
  } catch (const DatabaseError&) {
    // Replaces the message of a DatabaseError from the read, that of a missing MSysObjects column
    // included.
    throw DatabaseError("cannot open database \"" + shown_path(files, path_) +
                        "\": its table list (MSysObjects) cannot be read; the file is damaged");
  }
  Catalog catalog = collector.take();
  tables_ = std::move(catalog.tables);
  links_ = std::move(catalog.links);
  listing_ = std::move(catalog.listing);
}

// Defined here, where Handle is complete, since std::unique_ptr needs the full type to delete it.
AccessFile::~AccessFile() = default;

std::vector<TableListing> AccessFile::table_list() const { return listing_; }

// The pointer leads into links_, which does not change after construction, so it holds for as long
// as this object lives.
const AccessLink* AccessFile::find_link(std::string_view name) const {
  const auto found =
      std::find_if(links_.begin(), links_.end(), [&](const AccessLink& link) { return same_name(link.name, name); });
  return found == links_.end() ? nullptr : &*found;
}

const MdbTableRef* AccessFile::find_table(std::string_view name) const {
  const auto found = std::find_if(tables_.begin(), tables_.end(),
                                  [&](const MdbTableRef& table) { return same_name(table.name, name); });
  return found == tables_.end() ? nullptr : &*found;
}

void AccessFile::read_table(const MdbTableRef& table, TableRowSink& sink) {
  read_mdb_table(handle_->mdb.get(), table, path_, sink);
}

}  // namespace kelvane
