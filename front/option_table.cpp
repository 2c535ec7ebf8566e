// The table of options. A new option is one entry here and one .TP entry in
// the man page (packaging/kelvane.1), whose test compares it with --help.
#include "option_table.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "ascii_case.h"
#include "command_line.h"
#include "errors.h"

namespace kelvane {
namespace {

using Line = CommandLine;

// `allowed` is worded to complete the sentence: "--backup", "second" and "first or each" give
// --backup: "second" is not first or each. The name is passed a second time on its own, so that a
// handler can read it without parsing the message. Being noreturn lets the value readers below end
// in this call without a return.
[[noreturn]] void refuse(std::string_view name, std::string_view value, std::string_view allowed) {
  throw OptionError(std::string(name) + ": \"" + std::string(value) + "\" is not " + std::string(allowed),
                    std::string(name));
}

// Guards the options whose value is free text, where an empty one is the only value that can be
// told wrong here: "--run=" is refused as --run: "" is not a run id. The result is a string of its
// own, since `value` is only a view of the argument.
std::string required(std::string_view name, std::string_view value, std::string_view allowed) {
  if (value.empty()) refuse(name, value, allowed);
  return std::string(value);
}

// The comparison is exact, so "First" is refused as well as "second".
BackupMode backup_mode(std::string_view value) {
  if (value == "first") return BackupMode::kKeepFirst;
  if (value == "each") return BackupMode::kEachRun;
  refuse("--backup", value, "first or each");
}

// Only the listed spellings are taken: "UTF-8" passes but "Utf-8" does not. A further spelling has
// to be added here, and the refusal names just one for each encoding.
EncodingChoice encoding_choice(std::string_view value) {
  if (value == "utf-8" || value == "UTF-8" || value == "utf8") return EncodingChoice::kUtf8;
  if (value == "windows-1252" || value == "cp1252") return EncodingChoice::kWindows1252;
  refuse("--encoding", value, "utf-8 or windows-1252");
}

// A file manager's "Open with" passes the database's path alone.
bool names_existing_file(std::string_view argument) {
  // With an error_code the query answers false for a path that cannot be examined instead of
  // throwing, so an odd argument is simply not a database. A folder is not a regular file and
  // gives false too.
  std::error_code error;
  return !argument.empty() && std::filesystem::is_regular_file(argument, error);
}

// Short names for the enumerators, which keep the first line of each table entry readable. The
// form decides which lookup below can find an entry; the use tells apart what concerns the run,
// the program and the help.
constexpr OptionForm kFolder = OptionForm::kFolder;
constexpr OptionForm kDash = OptionForm::kDash;
constexpr OptionForm kPrefix = OptionForm::kPrefix;
constexpr OptionForm kWord = OptionForm::kWord;
constexpr OptionForm kFile = OptionForm::kFile;
constexpr OptionUse kRun = OptionUse::kRun;
constexpr OptionUse kProgram = OptionUse::kProgram;
constexpr OptionUse kHelp = OptionUse::kHelp;

// The order of the entries and of their names both matter. Word lookup takes the first entry that
// matches, and names[0] is the spelling that matches_word compares and that hints print. The other
// spellings, such as {"DB", "D", "DATABASE"}, must be upper case, because the hint code raises the
// argument's case before it compares. The text after them completes a hint for an argument without
// a value: "DB" becomes "DB=path". Apart from --value, which appends, the actions assign, so
// applying one again replaces the earlier value. An entry with nullptr has no action to call.
const OptionSpec kOptions[] = {
    {{"-C", "--directory"}, kFolder, kRun, true, "-C DIR", "-C DIR, --directory=DIR",
     "change to DIR first, as make and git do: relative paths,\n"
     "in DB= as in the table's fname column, are taken from DIR",
     // Taken out of the arguments before the rest is read (working_folder.h).
     {}, "", nullptr},
    {{"DB="}, kPrefix, kRun, true, "DB=database", "DB=path",
     "the database: Access .mdb/.accdb, a SQLite file or a\n"
     "spreadsheet (.xlsx, .xlsm, .ods, .xls; told by content), or\n"
     "a CSV file (told by its name: .csv, or .tsv for\n"
     "tab-separated values)",
     {"DB", "D", "DATABASE"}, "path", [](std::string_view value, Line& line) { line.database = value; }},
    {{"CL="}, kPrefix, kRun, true, "CL=table", "CL=table",
     "the table of change rows (columns fname, line, item, cntnt;\n"
     "optional columns key and section name a value as the file\n"
     "does; an optional column expect holds the text a row expects\n"
     "to replace: where the file as it was before the run holds\n"
     "another, the check fails and nothing is changed); a CSV file\n"
     "holds one table, named after the file without its\n"
     "extension, and CL= may be left out",
     {"CL", "TABLE"}, "table", [](std::string_view value, Line& line) { line.table = value; }},
    {{"T="}, kPrefix, kRun, true, "T=milliseconds", "T=ms",
     "pause after every file rewrite, in milliseconds (the window's\n"
     "default 50; without a window none unless given; 0: no pause;\n"
     "decimal, or hexadecimal after $, x or 0x)",
     {"T", "PAUSE"}, "milliseconds",
     [](std::string_view value, Line& line) { line.pause = parse_pause_milliseconds(value); }},
    {{"GO"}, kWord, kRun, false, "GO", "GO", "connect and run at once", {"GO"}, "",
     [](std::string_view, Line& line) { line.auto_run = true; }},
    {{"!"}, kWord, kRun, false, "!", "!", "with GO: close after the run", {}, "",
     [](std::string_view, Line& line) { line.stay_open = false; }},
    {{"--no-window"}, kDash, kProgram, false, "--no-window", "--no-window",
     "run without a window (the default where there is no display)", {}, "",
     [](std::string_view, Line& line) { line.no_window = true; }},
    {{"-q", "--quiet"}, kDash, kProgram, false, "--quiet", "-q, --quiet",
     "without a window: print errors only (no line per file, no\n"
     "warnings, no summary line)",
     {}, "", [](std::string_view, Line& line) { line.quiet = true; }},
    {{"--keep-columns"}, kDash, kRun, false, "--keep-columns", "--keep-columns",
     "keep the other characters of each line in their columns:\n"
     "a longer or shorter new text takes its room from, or gives it\n"
     "to, the blanks just before the number (then those just after,\n"
     "leaving one blank); where there is no room the row fails and,\n"
     "checked before changing, nothing is changed. For fixed-width\n"
     "files: \"   2.500  10.000\" with item 1 \"12.755\" gives\n"
     "\"  12.755  10.000\"",
     {}, "", [](std::string_view, Line& line) { line.request.rewrite.keep_columns = true; }},
    {{"-n", "--dry-run"}, kDash, kRun, false, "--dry-run", "-n, --dry-run",
     "with GO: change nothing, print what each row would do\n"
     "(\"crop.par:2:1: 8.0 -> 9.5\", or the problem); exit status as\n"
     "the run would have it",
     {}, "", [](std::string_view, Line& line) { line.request.dry_run = true; }},
    {{"--report"}, kDash, kRun, true, "--report=FILE", "--report=FILE",
     "when the run ends (also after a failure): every row as CSV\n"
     "(fname,line,item,old,new,outcome); FILE - is standard output",
     {}, "",
     [](std::string_view value, Line& line) {
       // "-" is not empty and is stored like any file name; its meaning as standard output is left
       // to whoever writes the report.
       line.request.report_path = required("--report", value, "a file name (or - for standard output)");
     }},
    {{"--backup"}, kDash, kRun, true, "--backup=first|each", "--backup=first",
     "keep an existing .bak, so it stays the file as it was\n"
     "before the first run; --backup=each (the default): each\n"
     "run's .bak is the file as it was before that run",
     {}, "",
     [](std::string_view value, Line& line) {
       // Has to come before the assignment to backup_each_asked, which reads it. "each" makes that
       // flag true and "first" makes it false, so applying first after each leaves no trace of the
       // earlier choice.
       line.request.backup = backup_mode(value);
       // Told apart from the default, which a table of computed rows turns into keeping the first .bak.
       line.request.backup_each_asked = line.request.backup == BackupMode::kEachRun;
     }},
    {{"--restore"}, kDash, kRun, false, "--restore", "--restore",
     "with GO: put every file named in the table back from its .bak\n"
     "in place of the run (with --dry-run: only list them)",
     {}, "", [](std::string_view, Line& line) { line.request.restore = true; }},
    {{"--crlf"}, kDash, kRun, false, "--crlf", "--crlf",
     "end every line of a changed file with CR LF, the last one\n"
     "included; without it every line keeps its own line end",
     {}, "", [](std::string_view, Line& line) { line.request.rewrite.line_ends = LineEndChoice::kCrLf; }},
    {{"--encoding"}, kDash, kRun, true, "--encoding=utf-8|windows-1252", "--encoding=utf-8|windows-1252",
     "the encoding new texts are written in; without it, UTF-8\n"
     "where the file is valid UTF-8 with a non-ASCII character,\n"
     "else Windows-1252",
     {}, "", [](std::string_view value, Line& line) { line.request.rewrite.encoding = encoding_choice(value); }},
    {{"--capture"}, kDash, kRun, true, "--capture=FILE", "--capture=FILE",
     "with GO: write, before any change, a change table (CSV:\n"
     "fname,line,item,cntnt, and key,section where rows have a\n"
     "key) holding every row's item as it is now, in run order\n"
     "(a row whose item is missing has none; an expect column\n"
     "makes no difference); applied after the run,\n"
     "it puts every changed item back. With --dry-run it is written\n"
     "and nothing is changed",
     {}, "",
     [](std::string_view value, Line& line) {
       // Only an empty name is refused here. Whether the file can be written is not looked at
       // while the options are read.
       line.request.capture_path = required("--capture", value, "a file name");
     }},
    {{"--run"}, kDash, kRun, true, "--run=ID", "--run=ID",
     "take the rows whose run column is ID, and the rows whose run\n"
     "is empty (shared by every run); a table with a run column\n"
     "needs it",
     {}, "", [](std::string_view value, Line& line) { line.request.run_id = required("--run", value, "a run id"); }},
    {{"--from"}, kDash, kRun, true, "--from=TEMPLATE", "--from=TEMPLATE",
     "with -C DIR: build the run folder DIR from the template\n"
     "folder (the files the rows name written once, from the\n"
     "template's bytes; the rest linked), run there, and keep DIR\n"
     "only when the run succeeded; a DIR that holds this run\n"
     "already, whole, is left alone (\"already done\"): its\n"
     "manifest complete, the rows the same, every file the build\n"
     "wrote as it was written, every link and linked template\n"
     "file as they were (files the model wrote later do not\n"
     "count); a DIR that differs fails, naming the difference",
     {}, "",
     [](std::string_view value, Line& line) {
       // That --from needs -C cannot be checked at this point: -C has no action in this table, and
       // the options that follow are not known yet.
       line.request.template_folder = required("--from", value, "a template folder");
     }},
    {{"--rebuild"}, kDash, kRun, false, "--rebuild", "--rebuild",
     "with --from: remove DIR, where its manifest shows that it\n"
     "was built from this template, and build it again (any other\n"
     "DIR is left as it is)",
     {}, "", [](std::string_view, Line& line) { line.request.rebuild = true; }},
    {{"--manifest"}, kDash, kRun, true, "--manifest=FILE", "--manifest=FILE",
     "write what the run did as JSON: the table, the rows'\n"
     "digest and every file's SHA-256 before and after (a run\n"
     "folder built with --from holds its own, kelvane-run.json)",
     {}, "",
     [](std::string_view value, Line& line) {
       // The same path serves two purposes: a run writes its manifest there, and --verify reads
       // the manifest to check from it.
       line.request.manifest_path = required("--manifest", value, "a file name");
     }},
    {{"--verify"}, kDash, kProgram, false, "--verify", "--verify",
     "with -C DIR or --manifest=FILE: hash the files again and list\n"
     "every one that no longer matches the manifest, and, for a run\n"
     "folder, every link and template file that changed since it\n"
     "was built; exit status 1 if any",
     {}, "", [](std::string_view, Line& line) { line.verify = true; }},
    {{"--follow-symlinks"}, kDash, kRun, false, "--follow-symlinks", "--follow-symlinks",
     "change the file a symbolic link points to; without it a\n"
     "linked parameter file is replaced by a file of its own",
     {}, "", [](std::string_view, Line& line) { line.request.rewrite.follow_symlinks = true; }},
    {{"--in-database-folder"}, kDash, kRun, false, "--in-database-folder", "--in-database-folder",
     "take relative fname paths from the database's folder\n"
     "(as the desktop entry's \"Open with\" does)",
     {}, "", [](std::string_view, Line& line) { line.names_from_database_folder = true; }},
    {{"--values"}, kDash, kRun, true, "--values=FILE", "--values=FILE",
     "parameter values by name for the rows with a param: a CSV\n"
     "file (name,value, or one column a parameter and one row a\n"
     "run, with a run column for --run), a DAKOTA parameters file\n"
     "or a PEST parameter value file, told by content",
     {}, "",
     [](std::string_view value, Line& line) {
       // Just the path is kept. Which of the accepted forms the file has depends on its content,
       // so a wrong form cannot be refused here.
       line.request.values_path = required("--values", value, "a values file");
     }},
    {{"--value"}, kDash, kRun, true, "--value NAME=VALUE", "--value NAME=VALUE",
     "one value by name (repeatable; wins over --values)", {}, "",
     [](std::string_view value, Line& line) { line.request.value_options.emplace_back(value); }},
    {{"--observe"}, kDash, kRun, true, "--observe=FILE", "--observe=FILE",
     "with GO: change nothing; read the item each row names (a\n"
     "column name names it) as one number and write the values to\n"
     "FILE (CSV: name,value,fname,line,item; - is standard\n"
     "output), every problem listed and no FILE if any fails",
     {}, "",
     [](std::string_view value, Line& line) {
       // As with --report, "-" passes as ordinary text and is not resolved here.
       line.request.observe_path = required("--observe", value, "a file name");
     }},
    {{"--observe-format"}, kDash, kRun, true, "--observe-format=csv|dakota", "--observe-format=csv|dakota",
     "the form of --observe's FILE: csv, or dakota (a DAKOTA\n"
     "results file, value name a line); without it told by the\n"
     "name (.csv, .tsv)",
     {}, "",
     [](std::string_view value, Line& line) {
       // The check comes before the assignment, so a refused value leaves observe_format
       // untouched. The comparison is exact: "dakota" passes, "DAKOTA" does not.
       if (value != "csv" && value != "dakota") refuse("--observe-format", value, "csv or dakota");
       // Copied into a string because the view does not own its characters.
       line.request.observe_format = std::string(value);
     }},
    {{"--observe-instructions"}, kDash, kRun, true, "--observe-instructions=FILE", "--observe-instructions=FILE",
     "with --observe: also write a PEST instruction file that\n"
     "reads the observations from FILE's CSV by name",
     {}, "",
     [](std::string_view value, Line& line) {
       // This names a second output file beside the one from --observe; the action does not check
       // that --observe was given, since it may still follow.
       line.request.observe_instructions_path = required("--observe-instructions", value, "a file name");
     }},
    {{"-h", "--help"}, kDash, kHelp, false, "", "-h, --help", "this text", {}, "",
     [](std::string_view, Line& line) { line.help = true; }},
    {{"--version"}, kDash, kProgram, false, "", "--version", "the version", {}, "",
     [](std::string_view, Line& line) { line.version = true; }},
    {{"database"}, kFile, kRun, true, "database", "database",
     "an existing file named without DB= is the database (as a file\n"
     "manager's \"Open with\" passes it)",
     {}, "", [](std::string_view value, Line& line) { line.database = value; }},
};

// Compares with each name of the entry, case included, so "-h" and "--help" find the same entry
// while "-H" finds none.
bool is_named(const OptionSpec& option, std::string_view name) {
  return std::find(option.names.begin(), option.names.end(), name) != option.names.end();
}

// Tests one entry against a whole argument, its value included. Entries of the dash and folder
// forms give false in every case, which leaves "-" arguments to find_dash_option.
bool matches_word(const OptionSpec& option, std::string_view argument) {
  const std::string_view name = option.names[0];
  // The name holds its "=", so "db=x.mdb" matches "DB=" while a bare "DB" does not and is left for
  // the hints.
  if (option.form == kPrefix) return starts_with_any_case(argument, name);
  // The argument's case is raised but the name's is not, so the name of a word entry must be upper
  // case. The whole argument has to match: "go" does, "GO!" does not.
  if (option.form == kWord) return ascii_upper(argument) == name;
  // The form is tested first, so the file system is asked only for the file entry and not for
  // every entry that fails to match.
  return option.form == kFile && names_existing_file(argument);
}

}  // namespace

// The span refers to the table itself, which lasts as long as the program, so callers may keep it
// or pointers to its entries.
std::span<const OptionSpec> option_table() { return kOptions; }

// `name` is the option without "=" and its value: "--backup" is found, "--backup=first" is not.
// Null means no such option, and callers have to test for it. -C and --directory also give null,
// because their form is kFolder.
const OptionSpec* find_dash_option(std::string_view name) {
  const auto* found = std::find_if(std::begin(kOptions), std::end(kOptions), [name](const OptionSpec& option) {
    // The test for an empty name keeps an empty argument from matching, whatever an entry's names
    // hold.
    return option.form == kDash && !name.empty() && is_named(option, name);
  });
  return found == std::end(kOptions) ? nullptr : found;
}

// Takes the argument whole, as "DB=x.mdb" or "GO", and gives null for a word that nothing matches.
// Since the file entry depends on what exists on disk, a relative path can give another answer
// after the current folder changes, so a folder given with -C has to be entered before this is
// asked.
const OptionSpec* find_word_option(std::string_view argument) {
  // In table order: the words before a file that happens to be named like one.
  const auto* found = std::find_if(std::begin(kOptions), std::end(kOptions),
                                   [argument](const OptionSpec& option) { return matches_word(option, argument); });
  return found == std::end(kOptions) ? nullptr : found;
}

// Gives the file entry without an argument to match, and so without asking the file system. The
// search result is dereferenced with no test for the end, so the table must keep an entry of form
// kFile.
const OptionSpec& file_option() {
  return *std::find_if(std::begin(kOptions), std::end(kOptions),
                       [](const OptionSpec& option) { return option.form == kFile; });
}

}  // namespace kelvane
