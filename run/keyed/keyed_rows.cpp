// Finding the keys of a run's keyed rows, one read of a file for all of them.
#include "keyed_rows.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <variant>

#include "computed_rows.h"
#include "file_errors.h"
#include "key_scan.h"
#include "line_reader.h"
#include "parameter_path.h"

namespace kelvane {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A section's name as the two sides compare it: ASCII case ignored, and a
// run of blanks is one blank.
std::string name_words(std::string_view text) {
  std::string words;
  for (const char c : text) {
    if (is_blank(c)) {
      if (!words.empty() && words.back() != ' ') words += ' ';
    } else {
      words += ascii_lower(c);
    }
  }
  if (!words.empty() && words.back() == ' ') words.pop_back();
  return words;
}

bool is_name_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '%';
}

// The section a line opens, as the key scan reads headers: its name's words
// and how the file writes the header ('[' for [NAME], '&' or '$' for a
// namelist group, 'B' for BEGIN NAME). Only what the messages need: the scan
// itself decides where a scope runs.
std::optional<std::pair<std::string, char>> header_of(std::string_view line) {
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return std::nullopt;
  line.remove_prefix(start);
  const char first = line.front();
  if (first == '[') {
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return std::pair{name_words(line.substr(1, close - 1)), '['};
  }
  if (first == '&' || first == '$') {
    std::size_t end = 1;
    while (end < line.size() && is_name_character(line[end])) ++end;
    return std::pair{name_words(line.substr(1, end - 1)), first};
  }
  if (line.size() > 5 && name_words(line.substr(0, 5)) == "begin" && is_blank(line[5])) {
    const std::size_t comment = line.find_first_of("#!;", 6);
    return std::pair{name_words(line.substr(6, comment == std::string_view::npos ? comment : comment - 6)), 'B'};
  }
  return std::nullopt;
}

// How each section that rows name is opened in the file, from its first header.
class HeaderForms {
 public:
  void want(const std::string& section) {
    if (!section.empty()) forms_.emplace(name_words(section), '\0');
  }
  bool wanted() const { return !forms_.empty(); }

  void take_line(std::string_view line) {
    const auto header = header_of(line);
    if (!header) return;
    const auto found = forms_.find(header->first);
    if (found != forms_.end() && found->second == '\0') found->second = header->second;
  }

  // "&time_control start_year", "[JUNCTIONS] J1", "BEGIN GRIDDATA k33", "TBASE".
  std::string shown(const KeyedRow& row) const {
    if (row.section.empty()) return row.key;
    const auto found = forms_.find(name_words(row.section));
    const char form = found == forms_.end() ? '\0' : found->second;
    switch (form) {
      case '[': return "[" + row.section + "] " + row.key;
      case '&':
      case '$': return std::string(1, form) + row.section + " " + row.key;
      case 'B': return "BEGIN " + row.section + " " + row.key;
      default: return row.section + " " + row.key;
    }
  }

 private:
  std::map<std::string, char> forms_;
};

bool exists(FileSystem& files, const std::filesystem::path& path) {
  struct stat status {};
  return files.link_status(path, status) == 0;
}

// The file the run first reads for a row: what the row's line and item are
// counted in.
class Sources {
 public:
  Sources(const FileRows& file, const KeyedSettings& settings) : file_(file), settings_(settings) {}

  std::filesystem::path of(const ChangeRow& row) {
    if (!settings_.template_folder.empty())
      return std::filesystem::path(settings_.template_folder) / parameter_file_path(file_.fname);
    if (!is_computed_row(row)) return parameter_file_path(file_.fname);
    if (!pristine_asked_) {
      pristine_ = exists(*settings_.files, pristine_file_path(file_.fname));
      pristine_asked_ = true;
    }
    return pristine_ ? pristine_file_path(file_.fname) : parameter_file_path(file_.fname);
  }

 private:
  const FileRows& file_;
  const KeyedSettings& settings_;
  // Asked once a file: whether its pristine copy is there.
  bool pristine_asked_ = false;
  bool pristine_ = false;
};

// The row again, with what its key resolved to.
void settle(ChangeRow& row, const HeaderForms& forms, const KeyedResult* result, std::string problem) {
  auto settled = std::make_shared<KeyedRow>(*row.keyed());
  settled->shown = forms.shown(*settled);
  row.line = 0;
  row.item = 0;
  if (settled->problem.empty()) settled->problem = std::move(problem);
  if (settled->problem.empty() && result) {
    if (const auto* place = std::get_if<KeyedPlace>(result)) {
      row.line = static_cast<std::int32_t>(place->line);
      row.item = static_cast<std::int32_t>(place->item);
    } else {
      settled->problem = std::get<KeyedProblem>(*result).text;
    }
  }
  row.set_keyed(std::move(settled));
}

// Hands `take` the lines of `path` as a LineReader splits them, read in
// chunks: a line is copied only where a chunk ends inside it, so a file's
// memory here is a chunk and its longest line.
void read_lines(FileSystem& files, const std::filesystem::path& path, const std::function<void(std::string_view)>& take) {
  const std::string what = "parameter file";
  LineReader in(open_for_reading(files, path, what), path, what);
  std::string carried;
  if (in.cr_ends_lines()) {  // no LF at all: the reader's own rule for a lone CR
    while (!in.at_end()) {
      carried.clear();
      for (std::string_view piece; in.read_line_piece(piece);) carried.append(piece);
      take(carried);
    }
    return;
  }
  in.scan_file([&](std::string_view chunk) {
    std::size_t pos = 0;
    for (const void* lf; (lf = std::memchr(chunk.data() + pos, '\n', chunk.size() - pos)) != nullptr;) {
      const auto end = static_cast<std::size_t>(static_cast<const char*>(lf) - chunk.data());
      std::string_view line = chunk.substr(pos, end - pos);
      if (!carried.empty()) line = carried.append(line);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      take(line);
      carried.clear();
      pos = end + 1;
    }
    carried.append(chunk.substr(pos));
    return true;
  });
  if (!carried.empty()) take(carried);
}

// Every key of `rows` found in one read of `path`, or two where a key is
// missing and its message wants the names around it.
void scan_source(FileRows& file, const std::filesystem::path& path, const std::vector<std::size_t>& rows,
                 FileSystem& files) {
  std::vector<KeyedAddress> addresses;
  HeaderForms forms;
  for (const std::size_t i : rows) {
    const KeyedRow& keyed = *file.rows[i].keyed();
    forms.want(keyed.section);
    // A row whose line or item is no number has nothing to find.
    if (keyed.problem.empty()) addresses.push_back({keyed.key, keyed.section, keyed.line, keyed.item});
  }
  KeyScan scan(std::move(addresses), KeyScan::NamesPass::kSecond);
  try {
    read_lines(files, path, [&](std::string_view line) {
      scan.take_line(line);
      if (forms.wanted()) forms.take_line(line);
    });
    if (scan.second_pass()) read_lines(files, path, [&](std::string_view line) { scan.take_line(line); });
  } catch (const FileIoError& error) {
    for (const std::size_t i : rows) settle(file.rows[i], forms, nullptr, "cannot find its key: " + std::string(error.what()));
    return;
  }
  const std::vector<KeyedResult> results = scan.finish();
  std::size_t next = 0;
  for (const std::size_t i : rows) {
    const bool was_scanned = file.rows[i].keyed()->problem.empty();
    settle(file.rows[i], forms, was_scanned ? &results.at(next++) : nullptr, {});
  }
}

}  // namespace

void resolve_keyed_rows(FileRows& file, const KeyedSettings& settings) {
  if (!file.keyed_rows) return;
  file.keyed_rows = false;
  // Mostly one file: the file itself, or the template's; in place the
  // pristine copy besides for computed rows.
  std::map<std::filesystem::path, std::vector<std::size_t>> by_source;
  Sources sources(file, settings);
  for (std::size_t i = 0; i < file.rows.size(); ++i)
    if (file.rows[i].keyed()) by_source[sources.of(file.rows[i])].push_back(i);
  for (const auto& [path, rows] : by_source) scan_source(file, path, rows, *settings.files);
  // Of two rows on one item the table's last wins, as among ordinary rows.
  const auto before = [](const ChangeRow& a, const ChangeRow& b) {
    return a.line != b.line ? a.line < b.line : a.item < b.item;
  };
  // Mostly the table lists its keys as the file does.
  if (!std::is_sorted(file.rows.begin(), file.rows.end(), before))
    std::stable_sort(file.rows.begin(), file.rows.end(), before);
}

void resolve_keyed_rows(std::vector<FileRows>& files, const KeyedSettings& settings) {
  for (FileRows& file : files) resolve_keyed_rows(file, settings);
}

bool unresolved_key(const ChangeRow& row) { return row.keyed() && !row.keyed()->problem.empty(); }

void mark_keyed_problems(const FileRows& file, FileRecord& record) {
  for (std::size_t i = 0; i < file.rows.size() && i < record.rows.size(); ++i) {
    if (!unresolved_key(file.rows[i])) continue;
    record.rows[i].status = RowStatus::kFailed;
    record.rows[i].problem = file.rows[i].keyed()->problem;
  }
}

}  // namespace kelvane
