// The command line, read once: the folders of -C, what the program is asked
// to do (--help, --version, a run without a window, --verify), the window's
// words (DB=, CL=, T=, GO, "!") and the run request of the long options.
// Both programs read it the same way; each acts on its own share.
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run_request.h"

namespace kelvane {

// Why the command line cannot be taken as it stands, by when a program must
// say so.
enum class Refusal {
  kNone,
  kFolders,  // first of all: -C without its folder, --from without -C
  kOptions,  // after --help: an unknown option, or one without its value; nothing took effect
  kValue,    // when a run would start: a bad value; the options before it are in force
};

struct CommandLine {
  // As given, without -C and its folders: what the window program is
  // given, and what a run's manifest records.
  std::vector<std::string> arguments;
  std::vector<std::string> folders;  // -C DIR, each relative to the one before
  // With --from, -C names the run folder to build rather than a folder to
  // enter: the folders joined.
  std::optional<std::filesystem::path> run_folder;

  bool help = false;
  bool version = false;
  bool no_window = false;
  bool verify = false;  // hash the files again against the manifest
  bool quiet = false;   // errors only on stderr, without a window
  bool names_from_database_folder = false;  // relative fnames from the database's folder

  // The window's words: DB=, CL= and T= where given (a later one wins), and
  // the sequence: GO runs at once, "!" closes after it.
  std::optional<std::string> database;
  std::optional<std::string> table;
  std::optional<std::int32_t> pause;
  bool auto_run = false;
  bool stay_open = true;

  // Everything else the run needs; its pause is T='s, or none.
  RunRequest request;

  // Words that are ignored but look like a mistyped option, with what was
  // probably meant.
  std::vector<std::string> warnings;

  Refusal refused = Refusal::kNone;
  std::exception_ptr refusal;  // what was refused, to report or to throw
};

// Reads the arguments (the program's path excluded), every one in order; a
// later option overrides an earlier one. An argument that is no option but
// names an existing file is the database, as DB= would give it, and so is
// every argument after "--"; any other unknown or empty word is ignored.
// An option that cannot be taken is not thrown but kept as the refusal.
CommandLine read_command_line(const std::vector<std::string>& arguments);

// The "T=" value: decimal or hexadecimal ("$", "x", "0x") within 32 bits,
// optional leading blanks and sign, nothing after the digits. Negative
// values are refused: a pause cannot be negative. Throws OptionError (T=)
// naming the text.
std::int32_t parse_pause_milliseconds(std::string_view text);

}  // namespace kelvane
