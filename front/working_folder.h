// "-C DIR" and "--directory=DIR": the folder to work in, as in make and git.
// The process changes to it before anything else, so that every relative
// path, in DB= as in the table's fname, is taken from there.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kelvane {

struct WorkingFolders {
  std::vector<std::string> folders;    // in order; each relative to the one before
  std::vector<std::string> arguments;  // the other arguments, in order
};

// Takes "-C DIR", "--directory=DIR" and "--directory DIR" out of the
// arguments, up to a "--" (kept, with all that follows it). Throws
// OptionError when a folder is missing.
WorkingFolders take_working_folders(const std::vector<std::string>& arguments);

// With --from, -C names the run folder to build rather than a folder to
// enter: that folder (the -C folders joined, each relative to the one
// before); nothing without --from. Throws OptionError for --from without
// -C.
std::optional<std::filesystem::path> run_folder_asked(const std::vector<std::string>& folders,
                                                      const std::vector<std::string>& arguments);

// Changes to each folder in turn. Throws FileIoError naming the folder.
void change_to_folders(const std::vector<std::string>& folders);

// Throws FileIoError when the folder the process works in was removed
// since it was entered: every relative name would lead nowhere.
void check_working_folder();

}  // namespace kelvane
