// Builds the Access provider's connection string around a database path and
// reads such a string back into its keyword/value properties.
#include "connection_string.h"

#include "database_errors.h"
#include "double_quoted.h"

namespace kelvane {
namespace {

constexpr std::string_view kHead = "Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=";
constexpr std::string_view kAfterPath =
    ";Mode=Share Deny None;Jet OLEDB:System database=\"\";Jet OLEDB:Registry Path=\"\";"
    "Jet OLEDB:Database Password=\"\";Jet OLEDB:Engine Type=4;Jet OLEDB:Database Locking Mode=0;"
    "Jet OLEDB:Global Partial Bulk Ops=2;Jet OLEDB:Global Bulk Transactions=1;";
constexpr std::string_view kExtendedProperties = "Extended Properties=\"\";";
constexpr std::string_view kTail =
    "Jet OLEDB:New Database Password=\"\";Jet OLEDB:Create System Database=False;"
    "Jet OLEDB:Encrypt Database=False;Jet OLEDB:Don't Copy Locale on Compact=False;"
    "Jet OLEDB:Compact Without Replica Repair=False;Jet OLEDB:SFP=False";

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string trim_blanks(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && is_blank(text[begin])) ++begin;
  while (end > begin && is_blank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

// Reads a quoted value starting at `pos` (on the opening quote); leaves `pos`
// after the closing quote.
std::string read_quoted(std::string_view text, std::size_t& pos) {
  std::string value;
  for (++pos; pos < text.size(); ++pos) {
    if (text[pos] != '"') {
      value += text[pos];
    } else if (pos + 1 < text.size() && text[pos + 1] == '"') {
      value += '"';
      ++pos;
    } else {
      ++pos;
      return value;
    }
  }
  throw DatabaseError("malformed connection string: a quoted value is not closed");
}

// Reads the value that follows "keyword=" up to the next ";" (or the end).
std::string read_value(std::string_view text, std::size_t& pos) {
  if (pos < text.size() && text[pos] == '"') {
    std::string value = read_quoted(text, pos);
    while (pos < text.size() && is_blank(text[pos])) ++pos;
    if (pos < text.size() && text[pos] != ';') {
      throw DatabaseError("malformed connection string: text after a quoted value");
    }
    return value;
  }
  std::size_t end = text.find(';', pos);
  if (end == std::string_view::npos) end = text.size();
  std::string value(text.substr(pos, end - pos));
  pos = end;
  return value;
}

}  // namespace

std::string build_connection_string(std::string_view db_path) {
  // The blank that always follows the path sits inside the quotes, so the
  // property's value is the same in both forms.
  std::string path_piece = std::string(db_path) + " ";
  if (db_path.find_first_of(";\"") != std::string_view::npos) path_piece = double_quoted(path_piece);
  std::string text;
  text.reserve(kHead.size() + path_piece.size() + kAfterPath.size() + kExtendedProperties.size() +
               kTail.size());
  text.append(kHead).append(path_piece).append(kAfterPath).append(kExtendedProperties).append(kTail);
  return text;
}

std::vector<ConnectionProperty> parse_connection_string(std::string_view text) {
  std::vector<ConnectionProperty> properties;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == ';' || is_blank(text[pos])) {
      ++pos;
      continue;
    }
    std::size_t equals = text.find('=', pos);
    std::size_t semicolon = text.find(';', pos);
    if (equals == std::string_view::npos || equals > semicolon) {
      throw DatabaseError("malformed connection string: \"" +
                          trim_blanks(text.substr(pos, semicolon - pos)) + "\" has no \"=\"");
    }
    ConnectionProperty property{trim_blanks(text.substr(pos, equals - pos)), {}};
    pos = equals + 1;
    property.value = read_value(text, pos);
    properties.push_back(std::move(property));
  }
  return properties;
}

}  // namespace kelvane
