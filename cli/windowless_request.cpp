// Reading a run without a window's share of the command line.
#include "windowless_request.h"

#include <algorithm>
#include <filesystem>

#include "printable_text.h"
#include "usage.h"

namespace kelvane {
namespace {

std::string starting_folder_text(FileSystem& files) {
  std::filesystem::path folder;
  if (files.current_folder(folder) != 0) return "";
  return " (" + folder.string() + ")";
}

std::string relative_database_origin(const CommandLine& line, FileSystem& files) {
  const std::string here = starting_folder_text(files);
  if (line.run_folder)
    return "; a relative DB= is taken from the folder kelvane was started in" + here +
           ", not from the run folder, which --from is to build";
  if (!line.folders.empty()) return "; a relative DB= is taken from the folder of -C" + here;
  return "; a relative DB= is taken from the working folder" + here;
}

// A run folder is entered once the table is read: the database's path,
// taken from the starting folder, is made whole first, for what the run
// reads or records of it later.
std::string whole_path(FileSystem& files, const std::string& path) {
  std::filesystem::path folder;
  if (std::filesystem::path(path).is_absolute() || files.current_folder(folder) != 0) return path;
  return (folder / path).string();
}

DatabaseNamed database_named(const CommandLine& line, FileSystem& files) {
  DatabaseNamed database;
  database.given = line.database.value_or("");
  database.origin = relative_database_origin(line, files);
  // "?" is the window's word for no database chosen.
  if (database.given.empty() || database.given == "?") return database;
  // DB= as fname is read: written on Windows, "\" separates folders.
  database.path = database.given;
  std::replace(database.path.begin(), database.path.end(), '\\', '/');
  if (line.run_folder) database.path = whole_path(files, database.path);
  return database;
}

// --observe reads and writes one file: nothing that changes files or
// writes other outputs goes with it.
std::optional<std::string> observe_refusal(const RunRequest& request) {
  if (request.observe_path.empty()) {
    if (!request.observe_instructions_path.empty()) return "--observe-instructions goes with --observe";
    if (!request.observe_format.empty()) return "--observe-format goes with --observe";
    return std::nullopt;
  }
  const std::pair<bool, const char*> others[] = {
      {request.dry_run, "--dry-run"},           {request.restore, "--restore"},
      {!request.template_folder.empty(), "--from"}, {!request.report_path.empty(), "--report"},
      {!request.capture_path.empty(), "--capture"}, {!request.manifest_path.empty(), "--manifest"},
  };
  for (const auto& [given, name] : others)
    if (given) return std::string("--observe reads the files and changes nothing: it does not go with ") + name;
  if (request.observe_instructions_path == "-" && request.observe_path == "-")
    return "--observe and --observe-instructions cannot both be standard output";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> windowless_refusal(const CommandLine& line) {
  const RunRequest& request = line.request;
  if (line.run_folder && (request.dry_run || request.restore))
    return "--from builds a new run folder: it does not go with --dry-run or --restore";
  if (!line.auto_run) return "nothing to run without a window: add GO (see kelvane --help)";
  return observe_refusal(request);
}

WindowlessRequest read_windowless_request(const CommandLine& line, FileSystem& files) {
  WindowlessRequest asked;
  asked.database = database_named(line, files);
  if (line.table) asked.table = {*line.table, !line.table->empty()};
  asked.quiet = line.quiet;
  asked.run = line.request;
  asked.run.origin = {kVersion, line.arguments};
  if (line.run_folder) asked.run.run_folder = line.run_folder->string();
  return asked;
}

std::string run_folder_prefix(const CommandLine& line) {
  if (line.run_folder) return escape_control_bytes(line.run_folder->string()) + ": ";
  if (line.folders.empty()) return {};
  std::filesystem::path joined;
  for (const std::string& folder : line.folders) joined /= folder;
  return escape_control_bytes(joined.string()) + ": ";
}

}  // namespace kelvane
