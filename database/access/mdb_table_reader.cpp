// Reading an Access table row by row. libmdb binds text well but numbers
// and dates badly (formatted, or wrong before 1899), and cannot tell NULL
// from empty text in a bound buffer; so text is bound and everything else
// is read raw from the row's fields on the page.
#include "mdb_table_reader.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>

#include "access_values.h"
#include "database_errors.h"
#include "mdb_handles.h"
#include "mdb_library.h"
#include "quiet_stdio.h"

namespace kelvane {
namespace {

constexpr std::size_t kDefaultBindSize = MDB_BIND_SIZE;
constexpr int kRowOffsetMask = 0x1fff;
constexpr std::uint32_t kMemoLengthMask = 0x3fffffff;

// Tables are read from files already open, so libmdb is loaded.
const MdbLibrary& libmdb() { return loaded_mdb_library(); }

[[noreturn]] void damaged(const MdbTableRef& table, const std::string& path, const std::string& why) {
  throw DatabaseError("table \"" + table.name + "\" in \"" + path + "\" cannot be read: " + why);
}

// A column as libmdb describes it: its MDB_* type code.
struct MdbColumnInfo {
  std::string name;
  int type = 0;
};

ColumnType column_type_of(int mdb_type) {
  switch (mdb_type) {
    case MDB_BOOL: case MDB_BYTE: case MDB_INT: case MDB_LONGINT: case MDB_COMPLEX:
      return ColumnType::kInteger;
    case MDB_FLOAT: case MDB_DOUBLE: case MDB_MONEY: case MDB_NUMERIC:
      return ColumnType::kReal;
    case MDB_BINARY: case MDB_OLE:
      return ColumnType::kBytes;
    default:
      return ColumnType::kText;
  }
}

std::vector<TableColumn> table_columns(const std::vector<MdbColumnInfo>& columns) {
  std::vector<TableColumn> typed;
  typed.reserve(columns.size());
  for (const MdbColumnInfo& column : columns) typed.push_back({column.name, column_type_of(column.type)});
  return typed;
}

bool is_read_raw(int type) {
  switch (type) {
    case MDB_BOOL: case MDB_BYTE: case MDB_INT: case MDB_LONGINT: case MDB_COMPLEX:
    case MDB_FLOAT: case MDB_DOUBLE: case MDB_DATETIME: case MDB_MONEY:
    case MDB_BINARY: case MDB_OLE:
      return true;
    default:
      return false;
  }
}

// libmdb writes a bound value with snprintf(buffer, bind size) whatever the
// buffer's size, so every buffer is as large as the bind size; and it cuts
// text longer than that, so the size grows when a memo needs it.
class BoundColumns {
 public:
  BoundColumns(MdbHandle* mdb, MdbTableDef* table, const std::vector<MdbColumnInfo>& columns)
      : mdb_(mdb), table_(table), buffers_(columns.size()), lengths_(columns.size(), 0) {
    for (std::size_t i = 0; i < columns.size(); ++i) bound_.push_back(!is_read_raw(columns[i].type));
    set_bind_size(kDefaultBindSize);
  }

  std::size_t bind_size() const { return bind_size_; }
  void grow_to(std::size_t needed) { set_bind_size(std::max(needed, 2 * bind_size_)); }

  std::string text(std::size_t column) const {
    const auto length = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(lengths_[column], 0)), 0,
                                                bind_size_ - 1);
    return std::string(buffers_[column].data(), length);
  }

 private:
  void set_bind_size(std::size_t size) {
    libmdb().set_bind_size(mdb_, size);
    bind_size_ = size;
    for (std::size_t i = 0; i < buffers_.size(); ++i) {
      if (!bound_[i]) continue;
      buffers_[i].assign(size, '\0');
      libmdb().bind_column(table_, static_cast<int>(i) + 1, buffers_[i].data(), &lengths_[i]);
    }
  }

  MdbHandle* mdb_;
  MdbTableDef* table_;
  std::vector<bool> bound_;
  std::vector<std::vector<char>> buffers_;
  std::vector<int> lengths_;  // libmdb keeps pointers to these: never resized
  std::size_t bind_size_ = 0;
};

class TableReader {
 public:
  TableReader(MdbHandle* mdb, const MdbTableRef& ref, const std::string& path)
      : mdb_(mdb), ref_(ref), path_(path) {}

  void read(TableRowSink& sink);

 private:
  void open_definition();
  void crack_current_row();
  void fit_memos(BoundColumns& bound);
  std::optional<Value> raw_value(int type, const MdbField& field) const;
  Value decode(std::size_t column, const BoundColumns& bound) const;
  bool fits_page(const MdbField& field, int width) const {
    return field.start >= 0 && width >= 0 && field.start + width <= mdb_->fmt->pg_size;
  }

  MdbHandle* mdb_;
  const MdbTableRef& ref_;
  const std::string& path_;
  MdbCatalogEntry entry_{};
  MdbTablePtr table_;
  std::vector<MdbColumnInfo> columns_;
  std::vector<MdbField> fields_;
};

void TableReader::open_definition() {
  entry_.mdb = mdb_;
  std::snprintf(entry_.object_name, sizeof entry_.object_name, "%s", ref_.name.c_str());
  entry_.object_type = MDB_TABLE;
  entry_.table_pg = ref_.definition_page;
  table_.reset(libmdb().read_table(&entry_));
  if (!table_) damaged(ref_, path_, "its definition page is not valid");
  if (!libmdb().read_columns(table_.get())) damaged(ref_, path_, "its columns cannot be read");
  for (unsigned i = 0; i < table_->num_cols; ++i) {
    const auto* column = static_cast<const MdbColumn*>(g_ptr_array_index(table_->columns, i));
    columns_.push_back({column->name, column->col_type});
  }
  fields_.resize(columns_.size());
}

// The row just fetched is still on libmdb's page buffer; its null flags tell
// NULL from empty text, and hold the value of Yes/No columns.
void TableReader::crack_current_row() {
  int start = 0;
  std::size_t length = 0;
  if (libmdb().find_row(mdb_, static_cast<int>(table_->cur_row) - 1, &start, &length) != 0 ||
      libmdb().crack_row(table_.get(), start & kRowOffsetMask, length, fields_.data()) < 0) {
    damaged(ref_, path_, "a row cannot be taken apart");
  }
}

// UTF-8 takes at most two bytes per stored byte (one-byte compressed
// characters become up to two, two-byte ones up to three).
void TableReader::fit_memos(BoundColumns& bound) {
  std::size_t needed = 0;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const MdbField& field = fields_[i];
    if (columns_[i].type != MDB_MEMO || field.is_null || !fits_page(field, 4)) continue;
    const std::size_t stored = libmdb().get_int32(mdb_->pg_buf, field.start) & kMemoLengthMask;
    needed = std::max(needed, 2 * std::max<std::size_t>(stored, static_cast<std::size_t>(field.siz)) + 16);
  }
  if (needed <= bound.bind_size()) return;
  bound.grow_to(needed);
  // Bind the row again, now into the larger buffers.
  libmdb().read_row(table_.get(), table_->cur_row - 1);
}

std::optional<Value> TableReader::raw_value(int type, const MdbField& field) const {
  const unsigned char* page = mdb_->pg_buf;
  void* buf = mdb_->pg_buf;
  const auto need = [&](int width) {
    if (!fits_page(field, width)) damaged(ref_, path_, "a value lies outside its page");
  };
  switch (type) {
    case MDB_BYTE: need(1); return Value(static_cast<std::int64_t>(page[field.start]));
    case MDB_INT: need(2); return Value(static_cast<std::int64_t>(static_cast<std::int16_t>(libmdb().get_int16(buf, field.start))));
    case MDB_LONGINT:
    case MDB_COMPLEX: need(4); return Value(static_cast<std::int64_t>(static_cast<std::int32_t>(libmdb().get_int32(buf, field.start))));
    case MDB_FLOAT: need(4); return Value(access_single_value(libmdb().get_single(buf, field.start)));
    case MDB_DOUBLE: need(8); return Value(libmdb().get_double(buf, field.start));
    case MDB_DATETIME: need(8); return Value(access_date_text(libmdb().get_double(buf, field.start)));
    case MDB_MONEY: {
      need(8);
      std::uint64_t bits = 0;
      for (int i = 7; i >= 0; --i) bits = (bits << 8) | page[field.start + i];
      return Value(access_money_value(static_cast<std::int64_t>(bits)));
    }
    case MDB_BINARY: need(field.siz); return Value(std::string(reinterpret_cast<const char*>(page) + field.start, static_cast<std::size_t>(field.siz)));
    case MDB_OLE: return Value();
    default: return std::nullopt;
  }
}

Value TableReader::decode(std::size_t column, const BoundColumns& bound) const {
  const int type = columns_[column].type;
  const MdbField& field = fields_[column];
  // Yes/No lives in the null flag itself: "null" is false.
  if (type == MDB_BOOL) return static_cast<std::int64_t>(field.is_null ? 0 : 1);
  if (field.is_null) return std::monostate{};
  if (auto raw = raw_value(type, field)) return *raw;
  std::string text = bound.text(column);
  if (type == MDB_NUMERIC) {
    double number = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    if (result.ec == std::errc() && result.ptr == text.data() + text.size()) return number;
  }
  return text;
}

void TableReader::read(TableRowSink& sink) {
  QuietStdio quiet;
  open_definition();
  BoundColumns bound(mdb_, table_.get(), columns_);
  sink.begin(table_columns(columns_));
  libmdb().rewind_table(table_.get());
  std::vector<Value> values(columns_.size());
  // mdb_fetch_row returns 0 both at the end and when a page cannot be read:
  // only the count against the definition's row count tells them apart.
  const unsigned long expected = table_->num_rows;
  unsigned long count = 0;
  while (count <= expected && libmdb().fetch_row(table_.get())) {
    if (++count > expected) break;
    crack_current_row();
    fit_memos(bound);
    for (std::size_t i = 0; i < columns_.size(); ++i) values[i] = decode(i, bound);
    sink.row(values);
  }
  if (count > expected) {
    damaged(ref_, path_, "it holds more rows than the " + std::to_string(expected) + " its definition counts");
  }
  if (count == 0 && expected > 0) {
    damaged(ref_, path_, "its definition counts " + std::to_string(expected) +
                             " rows, but none can be read: the file is damaged (Access's Compact and Repair may "
                             "mend it)");
  }
  if (count < expected) {
    damaged(ref_, path_, "only " + std::to_string(count) + " of its " + std::to_string(expected) +
                             " rows are readable");
  }
}

}  // namespace

void read_mdb_table(MdbHandle* mdb, const MdbTableRef& table, const std::string& path,
                    TableRowSink& sink) {
  TableReader(mdb, table, path).read(sink);
}

}  // namespace kelvane
