// Looking at a missing name the way a user who wrote it on Windows would.
#include "name_hints.h"

#include <vector>

namespace kelvane {
namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_separator(char c) { return c == '\\' || c == '/'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_but_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

}  // namespace

std::optional<std::string> windows_path_kind(std::string_view name) {
  if (name.size() >= 2 && is_letter(name[0]) && name[1] == ':' && (name.size() == 2 || is_separator(name[2])))
    return "a Windows path (drive " + std::string(name.substr(0, 2)) + ")";
  // "\\server\share": two separators, then a server name. "//" alone is a
  // path here, so a backslash must be among the first two.
  if (name.size() > 2 && is_separator(name[0]) && is_separator(name[1]) && !is_separator(name[2]) &&
      (name[0] == '\\' || name[1] == '\\')) {
    std::size_t end = name.find_first_of("\\/", 2);
    if (end != std::string_view::npos) end = name.find_first_of("\\/", end + 1);
    return "a Windows network path (" + std::string(name.substr(0, end)) + ")";
  }
  return std::nullopt;
}

std::optional<std::string> name_differing_in_case(FileSystem& files, const std::filesystem::path& path) {
  const std::string wanted = path.filename().string();
  if (wanted.empty()) return std::nullopt;
  std::filesystem::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  std::vector<std::string> names;
  if (files.list_folder(folder, names) != 0) return std::nullopt;
  std::optional<std::string> found;
  for (const std::string& name : names) {
    if (name == wanted || !same_but_case(name, wanted)) continue;
    if (found) return std::nullopt;  // several: none is the one meant
    found = name;
  }
  return found;
}

}  // namespace kelvane
