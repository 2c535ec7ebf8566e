// Finding the rows that name one item twice. The rows of a file are in
// order of line and item already, so such rows stand together.
#include "table_warnings.h"

#include <cstddef>

#include "printable_text.h"

namespace kelvane {
namespace {

// A key that did not resolve names no item: its row fails on its own.
bool unresolved(const ChangeRow& row) { return row.keyed() && !row.keyed()->problem.empty(); }

bool same_item(const ChangeRow& a, const ChangeRow& b) {
  return a.line == b.line && a.item == b.item && !unresolved(a) && !unresolved(b);
}

// A group longer than this is shown by its first texts and its last.
constexpr std::size_t kShownTexts = 4;

// The rows [first, end) name one item; a line when their texts differ.
void warn_for_group(const FileRows& file, std::size_t first, std::size_t end,
                    std::vector<std::string>& warnings) {
  const ChangeRow& row = file.rows[first];
  bool differ = false;
  for (std::size_t i = first + 1; i < end; ++i) differ = differ || file.rows[i].cntnt != row.cntnt;
  if (!differ) return;
  std::string texts;
  for (std::size_t i = first; i < end; ++i) {
    if (end - first > kShownTexts && i == first + kShownTexts - 1) {
      texts += ", ...";
      i = end - 1;
    }
    texts += (i == first ? "" : ", ") + quoted(file.rows[i].cntnt);
  }
  // A keyed row among them says by which key it came to this item.
  std::string key;
  for (std::size_t i = first; i < end && key.empty(); ++i)
    if (file.rows[i].keyed()) key = " (" + file.rows[i].keyed()->shown + ")";
  warnings.push_back(escape_control_bytes(
      file.fname + " line " + std::to_string(row.line) + " item " + std::to_string(row.item) + key +
      ": " + std::to_string(end - first) + " rows with different texts (" + texts +
      "); the last one is applied"));
}

}  // namespace

std::vector<std::string> duplicate_row_warnings(const std::vector<FileRows>& files) {
  std::vector<std::string> warnings;
  for (const FileRows& file : files) {
    for (std::size_t first = 0; first < file.rows.size();) {
      std::size_t end = first + 1;
      while (end < file.rows.size() && same_item(file.rows[end], file.rows[first])) ++end;
      warn_for_group(file, first, end, warnings);
      first = end;
    }
  }
  return warnings;
}

std::vector<std::string> empty_table_notice(const std::vector<FileRows>& files,
                                            const std::string& table_name) {
  for (const FileRows& file : files)
    if (!file.rows.empty()) return {};
  // A NULL name lists no rows and a run of it fails its check, so only a
  // table without a single row reaches here with nothing to say otherwise.
  if (!files.empty()) return {};
  return {escape_control_bytes("nothing was changed: table \"" + table_name + "\" has no rows")};
}

}  // namespace kelvane
