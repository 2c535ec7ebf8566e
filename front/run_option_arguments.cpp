// Reading the run's long options.
#include "run_option_arguments.h"

#include <string>

#include "database_errors.h"

namespace kelvane {
namespace {

// The text after "--name=", or nothing when `argument` is not that option.
bool value_of(std::string_view argument, std::string_view name, std::string_view& value) {
  // The size test comes before the index, so a bare "--report" is turned down without reading past
  // its end. "--reports=x" fails too, because the character after the name is "s" and not "=".
  if (!argument.starts_with(name) || argument.size() <= name.size() || argument[name.size()] != '=')
    return false;
  // The value is a view into the argument's own text, so it must be copied to outlive it.
  // "--backup=" yields an empty value and still counts as a match.
  value = argument.substr(name.size() + 1);
  return true;
}

// Being noreturn, it lets the two functions below end without a return value. For "--backup=all"
// the message reads: --backup: "all" is not first or each.
[[noreturn]] void refuse(std::string_view name, std::string_view value, std::string_view allowed) {
  throw ConversionError(std::string(name) + ": \"" + std::string(value) + "\" is not " +
                        std::string(allowed));
}

// Compared exactly, so "First" is refused. BackupMode::kNone has no spelling here and cannot be
// chosen with this option.
BackupMode backup_mode(std::string_view value) {
  if (value == "first") return BackupMode::kKeepFirst;
  if (value == "each") return BackupMode::kEachRun;
  refuse("--backup", value, "first or each");
}

EncodingChoice encoding_choice(std::string_view value) {
  if (value == "utf-8" || value == "UTF-8" || value == "utf8") return EncodingChoice::kUtf8;
  if (value == "windows-1252" || value == "cp1252") return EncodingChoice::kWindows1252;
  refuse("--encoding", value, "utf-8 or windows-1252");
}

}  // namespace

// Each value is checked before it is stored, so a refused one leaves the options as they were.
// When an option is repeated with another value, the later one wins.
bool apply_run_option(std::string_view argument, RunOptions& options) {
  std::string_view value;
  if (argument == "--dry-run" || argument == "-n") {
    options.dry_run = true;
  } else if (argument == "--restore") {
    options.restore = true;
  } else if (argument == "--crlf") {
    options.rewrite.line_ends = LineEndChoice::kCrLf;
  } else if (argument == "--keep-columns") {
    options.rewrite.keep_columns = true;
  } else if (value_of(argument, "--backup", value)) {
    options.backup = backup_mode(value);
  } else if (value_of(argument, "--encoding", value)) {
    options.rewrite.encoding = encoding_choice(value);
  } else if (value_of(argument, "--report", value)) {
    // Only emptiness is checked here. The "-" for standard output is stored like a file name, and
    // write_change_report tells the two apart.
    if (value.empty()) refuse("--report", value, "a file name (or - for standard output)");
    options.report_path = std::string(value);
  } else if (value_of(argument, "--capture", value)) {
    if (value.empty()) refuse("--capture", value, "a file name");
    options.capture_path = std::string(value);
  } else if (value_of(argument, "--run", value)) {
    if (value.empty()) refuse("--run", value, "a run id");
    options.run_id = std::string(value);
  } else if (value_of(argument, "--from", value)) {
    if (value.empty()) refuse("--from", value, "a template folder");
    options.template_folder = std::string(value);
  } else if (value_of(argument, "--manifest", value)) {
    if (value.empty()) refuse("--manifest", value, "a file name");
    options.manifest_path = std::string(value);
  } else if (argument == "--rebuild") {
    options.rebuild = true;
  } else if (argument == "--verify") {
    options.verify = true;
  } else if (argument == "--follow-symlinks") {
    // The run's options and the nested rewrite options each keep their own flag, so both must be
    // set together.
    options.follow_symlinks = true;
    options.rewrite.follow_symlinks = true;
  } else if (argument == "--in-database-folder") {
    options.names_from_database_folder = true;
  } else {
    // Nothing has been changed on this path. A value option written without "=", such as a bare
    // "--report", also ends here.
    return false;
  }
  return true;
}

}  // namespace kelvane
