// Finding the window program relative to `kelvane` itself, never through
// PATH: whatever is installed beside this program is its window.
#include "window_program.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "file_errors.h"
#include "path_text.h"

#ifndef KELVANE_WINDOW_FOLDER
// Looks for the window program in two places derived from this program's own path, then replaces
// the process with it. A relative folder here is taken from the folder of that path, while an
// absolute one replaces it.
#define KELVANE_WINDOW_FOLDER "../libexec/kelvane"
#endif

namespace kelvane {
namespace {

constexpr const char* kWindowProgram = "kelvane-window";

// Directories often have the execute bit too, hence the test for a regular file.
bool is_executable(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::filesystem::path window_program_for(const std::filesystem::path& own_path) {
  const std::filesystem::path folder = own_path.parent_path();
  // The first hit wins: for /opt/bin/kelvane, the default folder gives
  // /opt/libexec/kelvane/kelvane-window, then /opt/bin/kelvane-window is tried.
  for (const std::filesystem::path& candidate :
       {folder / KELVANE_WINDOW_FOLDER / kWindowProgram, folder / kWindowProgram}) {
    if (is_executable(candidate)) return candidate.lexically_normal();
  }
  return {};
}

void start_window_program(const std::string& program_name, const std::vector<std::string>& arguments) {
  std::error_code error;
  const std::filesystem::path own_path = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path window = error ? std::filesystem::path() : window_program_for(own_path);
  if (window.empty()) {
    throw FileIoError(ENOENT, kWindowProgram,
                      std::string("cannot find the window program ") + kWindowProgram + " beside " +
                          path_text(own_path) + "; without a window: kelvane --no-window ...");
  }
  std::vector<char*> argv;
  std::string name = program_name;
  argv.push_back(name.data());
  // execv takes pointers to writable text, so the arguments are copied. The copies must not be
  // resized once argv points into them.
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ::execv(window.c_str(), argv.data());
  // Reached only when execv failed; errno is saved before building the message can change it.
  const int code = errno;
  throw FileIoError(code, window,
                    "cannot start the window program " + path_text(window) + ": " + std::system_category().message(code));
}

}  // namespace kelvane
