// The table list of an Access file, read from its system table MSysObjects.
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

// Builds the list of user tables once, in the constructor: the file is checked, opened, and its
// system table streamed through read_mdb_table into a collector. The collector's begin() must run
// before row(), which picks values out by the positions found there. Later lookups and reads use
// that list and the one open handle.
const MdbTableRef kSystemObjects{"MSysObjects", 2};
constexpr std::int64_t kTableType = 1;
constexpr std::uint32_t kSystemFlags = 0x80000002;
constexpr std::uint32_t kPageMask = 0x00FFFFFF;

class UserTableCollector : public MdbRowSink {
 public:
  void begin(const std::vector<MdbColumnInfo>& columns) override {
    const auto index_of = [&](std::string_view name) {
      const auto found = std::find_if(columns.begin(), columns.end(),
                                      [&](const MdbColumnInfo& c) { return same_name(c.name, name); });
      if (found == columns.end()) throw DatabaseError("column " + std::string(name) + " is missing");
      return static_cast<std::size_t>(found - columns.begin());
    };
    id_ = index_of("Id");
    name_ = index_of("Name");
    type_ = index_of("Type");
    flags_ = index_of("Flags");
  }

  // A NULL or differently typed Type, Id or Name drops the entry; a NULL Flags does not, and the
  // entry then counts as a user table.
  void row(const std::vector<Value>& values) override {
    const auto* type = std::get_if<std::int64_t>(&values[type_]);
    const auto* flags = std::get_if<std::int64_t>(&values[flags_]);
    const auto* id = std::get_if<std::int64_t>(&values[id_]);
    const auto* name = std::get_if<std::string>(&values[name_]);
    if (!type || *type != kTableType || !id || !name) return;
    // Narrowing to 32 bits lets a negative stored value be tested: -2147483648 becomes 0x80000000,
    // which shares a bit with the mask, so the entry is skipped.
    if (flags && (static_cast<std::uint32_t>(*flags) & kSystemFlags) != 0) return;
    // The page is the low 24 bits of Id: 0x0100002A gives page 42.
    tables_.push_back({*name, static_cast<std::uint32_t>(*id) & kPageMask});
  }

  std::vector<MdbTableRef> take() { return std::move(tables_); }

 private:
  std::size_t id_ = 0, name_ = 0, type_ = 0, flags_ = 0;
  std::vector<MdbTableRef> tables_;
};

}  // namespace

struct AccessFile::Handle {
  MdbHandlePtr mdb;
};

AccessFile::AccessFile(std::string path) : path_(std::move(path)) {
  // Checked again here, not only at connect: the file may have been
  // replaced since.
  if (database_kind_of(path_) != DatabaseKind::kAccess) {
    throw DatabaseError("cannot open database \"" + full_path(path_) + "\": it is no longer an Access file");
  }
  refuse_protected_access_file(path_);
  handle_ = std::make_unique<Handle>(Handle{open_mdb(path_)});
  UserTableCollector collector;
  // A column that begin() finds missing throws DatabaseError too, so it also ends in the message
  // below, without its own reason.
  try {
    read_mdb_table(handle_->mdb.get(), kSystemObjects, path_, collector);
  } catch (const DatabaseError&) {
    throw DatabaseError("cannot open database \"" + full_path(path_) +
                        "\": its table list (MSysObjects) cannot be read; the file is damaged");
  }
  tables_ = collector.take();
}

// Defined here because destroying the unique_ptr needs Handle complete, which the header leaves it
// not.
AccessFile::~AccessFile() = default;

std::vector<std::string> AccessFile::table_names() const {
  std::vector<std::string> names;
  for (const MdbTableRef& table : tables_) names.push_back(table.name);
  return names;
}

// The pointer leads into tables_, so it is valid only while this AccessFile lives. The first match
// in catalog order wins.
const MdbTableRef* AccessFile::find_table(std::string_view name) const {
  const auto found = std::find_if(tables_.begin(), tables_.end(),
                                  [&](const MdbTableRef& table) { return same_name(table.name, name); });
  return found == tables_.end() ? nullptr : &*found;
}

void AccessFile::read_table(const MdbTableRef& table, MdbRowSink& sink) {
  read_mdb_table(handle_->mdb.get(), table, path_, sink);
}

}  // namespace kelvane
