// The -C option.
#include "working_folder.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <system_error>

#include "errors.h"
#include "file_errors.h"
#include "path_text.h"

namespace kelvane {
namespace {

// Handles the folder options ahead of the other arguments. take_working_folders splits the command
// line into folders and remaining arguments; run_folder_asked joins the folders into one path when
// the arguments hold --from, and change_to_folders enters them one after another.
// check_working_folder tests that the current folder still exists. A badly written option throws
// OptionError, a folder that cannot be used FileIoError.
constexpr std::string_view kLongOption = "--directory";

}  // namespace

WorkingFolders take_working_folders(const std::vector<std::string>& arguments) {
  WorkingFolders taken;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // The "--" is kept along with what follows it, so a later reader still sees where the options
    // end.
    if (argument == "--") {
      // What follows is file names, whatever they look like.
      taken.arguments.insert(taken.arguments.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
      break;
    }
    const bool separate = argument == "-C" || argument == kLongOption;
    if (separate) {
      // The test for a last argument comes first, so that arguments[i + 1] is read only when it
      // exists.
      if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
        std::string message = argument;
        message += " needs a folder: ";
        message += argument;
        message += " DIR";
        throw OptionError(message, argument);
      }
      // Stepping i past the value keeps it out of the remaining arguments. The value is taken
      // whatever it looks like, even "--".
      taken.folders.push_back(arguments[++i]);
    } else if (argument.starts_with(std::string(kLongOption) + "=")) {
      // Skips the name and the "=": for "--directory=runs/7" that is 11 + 1 characters, leaving
      // "runs/7".
      const std::string folder = argument.substr(kLongOption.size() + 1);
      if (folder.empty()) throw OptionError("--directory= needs a folder: --directory=DIR", "--directory=");
      taken.folders.push_back(folder);
    } else {
      taken.arguments.push_back(argument);
    }
  }
  return taken;
}

std::optional<std::filesystem::path> run_folder_asked(const std::vector<std::string>& folders,
                                                      const std::vector<std::string>& arguments) {
  const bool from = std::any_of(arguments.begin(), arguments.end(), [](const std::string& argument) {
    return argument == "--from" || argument.starts_with("--from=");
  });
  if (!from) return std::nullopt;
  if (folders.empty())
    throw OptionError("--from needs -C DIR: the run folder to build from the template (it must not exist yet)", "--from");
  std::filesystem::path folder;
  // An absolute folder replaces what came before it, as entering them in turn would: "runs" and
  // "7" give runs/7, "runs" and "/data" give /data.
  for (const std::string& each : folders) folder /= each;
  return folder;
}

void change_to_folders(const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    // A relative folder is resolved against the one entered before it. On a failure the process
    // stays in the last folder it reached.
    if (::chdir(folder.c_str()) != 0) {
      // Kept at once, because the calls that build the message may change errno.
      const int code = errno;
      throw FileIoError(code, folder,
                        "cannot change to folder " + path_text(folder) + ": " + std::system_category().message(code));
    }
  }
}

void check_working_folder() {
  // With a null buffer and size 0, getcwd on Linux allocates the result with malloc, hence free as
  // the deleter.
  const std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
  // Only a removed folder is an error here; other failures of getcwd, such as a parent that may
  // not be read, are let pass.
  if (folder || errno != ENOENT) return;
  throw FileIoError(ENOENT, ".",
                    "the working folder no longer exists (it was removed after the shell entered it): change to a "
                    "folder that exists, or give -C with the full path of one");
}

}  // namespace kelvane
