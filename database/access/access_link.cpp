// Windows wrote the back end's path, usually on another machine: the same
// file name beside the front end is where a copied project keeps it.
#include "access_link.h"

#include <algorithm>
#include <filesystem>

#include "name_compare.h"
#include "trimmed_text.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;

// A POSIX std::filesystem takes a backslash as an ordinary character, so parent and file names can
// be split off only after this.
std::string with_slashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// "C:\..." and "\\server\share\...": paths of Windows only.
bool is_windows_only(std::string_view stored) {
  // The size is tested first, so an empty or one-character path is never indexed past its end.
  const bool drive = stored.size() >= 2 && stored[1] == ':' &&
                     ((stored[0] >= 'A' && stored[0] <= 'Z') || (stored[0] >= 'a' && stored[0] <= 'z'));
  return drive || stored.starts_with("\\\\");
}

// A bare "front.mdb" has an empty parent; "." stands in for it, so a joined place reads
// "./store.mdb".
std::string folder_of(const std::string& holder) {
  const fs::path folder = fs::path(holder).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

std::string lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = ascii_lower(c);
  return result;
}

// Matches anywhere in the key, whatever its case, so "ApiToken" and "Client Secret" count as well
// as "PWD".
bool is_secret_key(std::string_view key) {
  const std::string name = lower(key);
  for (const char* word : {"pwd", "password", "passwd", "secret", "token"}) {
    if (name.find(word) != std::string::npos) return true;
  }
  return false;
}

// One `key=value` piece of a connection string; a value in braces may hold
// ';' itself.
struct Piece {
  std::string_view key;
  std::string_view value;
  std::size_t end = 0;  // just past the piece's value
};

// The views point into `connect`, which must outlive the piece. `start` may equal the string's
// size, which gives an empty piece.
Piece piece_at(std::string_view connect, std::size_t start) {
  Piece piece;
  const std::size_t equals = connect.find('=', start);
  const std::size_t semicolon = connect.find(';', start);
  // No '=' before the next ';' means a bare word: in "ODBC;DSN=plans" the ';' at 4 comes before
  // the '=' at 8, so the key is "ODBC" and the value stays empty.
  if (equals == std::string_view::npos || (semicolon != std::string_view::npos && semicolon < equals)) {
    piece.end = semicolon == std::string_view::npos ? connect.size() : semicolon;
    piece.key = connect.substr(start, piece.end - start);
    return piece;
  }
  piece.key = connect.substr(start, equals - start);
  std::size_t end = equals + 1;
  // The search for ';' resumes after the closing brace, so "{a;b}c" is one value. An unclosed
  // brace takes the rest of the string.
  if (end < connect.size() && connect[end] == '{') {
    const std::size_t close = connect.find('}', end);
    end = close == std::string_view::npos ? connect.size() : close + 1;
  }
  // npos is the largest size_t, so the minimum turns "no ';' left" into the string's end.
  end = std::min(connect.find(';', end), connect.size());
  piece.value = connect.substr(equals + 1, end - equals - 1);
  piece.end = end;
  return piece;
}

std::string value_of(std::string_view connect, std::string_view wanted) {
  for (std::size_t at = 0; at < connect.size();) {
    const Piece piece = piece_at(connect, at);
    // The first match wins, and its value keeps any braces and spaces.
    if (same_name(trimmed(piece.key), wanted)) return std::string(piece.value);
    at = piece.end + 1;
  }
  return {};
}

}  // namespace

std::vector<std::string> back_end_places(const std::string& stored, const std::string& holder) {
  const std::string path = with_slashes(stored);
  const std::string folder = folder_of(holder);
  std::vector<std::string> places;
  const auto add = [&](const std::string& place) {
    // "store.mdb" stored by "front.mdb" gives "./store.mdb" by both routes; it is listed once.
    if (std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
  };
  if (!is_windows_only(stored)) add(fs::path(path).is_absolute() ? path : (fs::path(folder) / path).string());
  const std::string file_name = fs::path(path).filename().string();
  if (!file_name.empty()) add((fs::path(folder) / file_name).string());
  return places;
}

std::string link_note(const AccessLink& link) {
  if (link.odbc) return "ODBC link";
  return "link to " + fs::path(with_slashes(link.database)).filename().string();
}

std::string without_secrets(std::string_view connect) {
  std::string text;
  for (std::size_t at = 0; at <= connect.size();) {
    const Piece piece = piece_at(connect, at);
    // The '=' itself takes a character, so "PWD=" counts as having a value and a bare "ODBC" does
    // not.
    const bool has_value = piece.end > at + piece.key.size();
    text += piece.key;
    if (has_value) text += "=" + (is_secret_key(trimmed(piece.key)) ? std::string("***") : std::string(piece.value));
    if (piece.end >= connect.size()) break;
    text += ';';
    at = piece.end + 1;
  }
  return text;
}

std::string odbc_source(std::string_view connect) {
  // An absent key and an empty value both come back as "", so "DSN=" falls through to the driver.
  if (std::string dsn = value_of(connect, "DSN"); !dsn.empty()) return "DSN \"" + dsn + "\"";
  if (std::string driver = value_of(connect, "DRIVER"); !driver.empty()) return "driver \"" + driver + "\"";
  return "\"" + without_secrets(connect) + "\"";
}

}  // namespace kelvane
