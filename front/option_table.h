// Every option of both programs, in the order --help lists them: how it is
// written, whether it takes a value, its help text, and how it sets what
// the command line asks for. The reader, the did-you-mean hints and --help
// read this one table; the man page's test reads --help.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace kelvane {

struct CommandLine;

// How an option is written.
enum class OptionForm {
  kFolder,  // "-C DIR", "--directory=DIR": taken out before the rest is read
  kDash,    // "--name" exactly; a value after "=" or as the next argument
  kPrefix,  // "DB=path": the prefix in any case, the value after it
  kWord,    // "GO", "!": the whole argument, in any case
  kFile,    // a path alone that names an existing file, and every argument after "--"
};

// When an option counts.
enum class OptionUse {
  kRun,      // in order; a bad value stops the options after it
  kProgram,  // what the program does (--version, --no-window): seen whatever value is bad
  kHelp,     // seen before anything is read, anywhere among the arguments
};

struct OptionSpec {
  std::array<std::string_view, 2> names;  // as matched: "-n" and "--dry-run", "DB="; the second may be empty
  OptionForm form = OptionForm::kDash;
  OptionUse use = OptionUse::kRun;
  bool takes_value = false;
  std::string_view synopsis;  // "--report=FILE" in the usage line; empty: not there
  std::string_view label;     // "--report=FILE" as the help lists it
  std::string_view help;      // the help's lines, as they are broken
  // Words a user may write for it ("D", "DATABASE" for DB=), upper case,
  // and the value the hint shows where the word has none.
  std::array<std::string_view, 3> also_written;
  std::string_view hint_value;
  // Sets what the option asks for; a bad value throws OptionError
  // naming the option. None for -C, which is taken out before.
  void (*set)(std::string_view value, CommandLine& line) = nullptr;
};

std::span<const OptionSpec> option_table();

// The "-" option named exactly `name` (without "=" and a value); nothing
// for -C, which is taken out before.
const OptionSpec* find_dash_option(std::string_view name);

// The option a word that does not start with "-" is: DB=, CL=, T=, GO, "!",
// or the database when it names an existing file; nothing when none (the
// word is ignored).
const OptionSpec* find_word_option(std::string_view argument);

// The option that every argument after "--" is: the database.
const OptionSpec& file_option();

}  // namespace kelvane
