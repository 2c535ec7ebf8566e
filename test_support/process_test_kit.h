// For the tests that run `kelvane` as a whole process, without Qt: start it
// in a folder with its output in files, signal it, wait for its exit status.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kelvane::testing {

struct ProcessSetup {
  std::filesystem::path folder;            // the working folder
  std::vector<std::string> arguments;      // without the program
  std::string standard_output_path;        // empty: kept in a file; else e.g. /dev/full
  bool standard_output_closed = false;
  std::vector<std::string> environment;    // "NAME=value" added to a display-free environment
  std::uint64_t address_space_bytes = 0;   // 0: as the test's; else the most the process may map
};

class KelvaneProcess {
 public:
  KelvaneProcess(const std::string& program, const ProcessSetup& setup)
      : output_(setup.folder.parent_path() / (setup.folder.filename().string() + ".out")),
        error_(setup.folder.parent_path() / (setup.folder.filename().string() + ".err")) {
    pid_ = ::fork();
    if (pid_ == 0) become(program, setup);
  }
  KelvaneProcess(const KelvaneProcess&) = delete;
  KelvaneProcess& operator=(const KelvaneProcess&) = delete;
  ~KelvaneProcess() {
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      wait();
    }
    std::filesystem::remove(output_);
    std::filesystem::remove(error_);
  }

  void send(int signal_number) const { ::kill(pid_, signal_number); }
  pid_t pid() const { return pid_; }

  // The exit status, or 128 and the signal's number when one ended it.
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::string standard_output() const { return read(output_); }
  std::string standard_error() const { return read(error_); }

  // Waits until stderr holds `text`; false after `limit`.
  bool wait_for_error(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(30)) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (standard_error().find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // Waits until `held` is true of the files the process has open (what its
  // descriptors lead to); false after 30 s.
  bool wait_for_open_files(const std::function<bool(const std::vector<std::filesystem::path>&)>& held) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const std::filesystem::path descriptors = "/proc/" + std::to_string(pid_) + "/fd";
    while (std::chrono::steady_clock::now() < end) {
      std::vector<std::filesystem::path> open;
      std::error_code error;
      for (const auto& descriptor : std::filesystem::directory_iterator(descriptors, error)) {
        std::error_code unread;
        open.push_back(std::filesystem::read_symlink(descriptor.path(), unread));
      }
      if (held(open)) return true;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
  }

 private:
  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  [[noreturn]] void become(const std::string& program, const ProcessSetup& setup) const {
    if (::chdir(setup.folder.c_str()) != 0) ::_exit(127);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    for (const std::string& setting : setup.environment) ::putenv(::strdup(setting.c_str()));
    const std::string out = setup.standard_output_path.empty() ? output_.string() : setup.standard_output_path;
    const int out_file = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int error_file = ::open(error_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out_file, 1);
    ::dup2(error_file, 2);
    ::close(out_file);
    ::close(error_file);
    if (setup.standard_output_closed) ::close(1);
    if (setup.address_space_bytes != 0) {
      const rlimit cap{setup.address_space_bytes, setup.address_space_bytes};
      if (::setrlimit(RLIMIT_AS, &cap) != 0) ::_exit(127);
    }
    std::vector<std::string> words = {program};
    words.insert(words.end(), setup.arguments.begin(), setup.arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }

  std::filesystem::path output_;
  std::filesystem::path error_;
  pid_t pid_ = -1;
  bool waited_ = false;
};

// What a finished process left: its exit status and its two streams.
struct ProcessOutcome {
  int exit_status;
  std::string out;
  std::string err;
};

// Runs `program` as `setup` says, to its end.
inline ProcessOutcome run_to_end(const std::string& program, const ProcessSetup& setup) {
  KelvaneProcess process(program, setup);
  const int status = process.wait();
  return {status, process.standard_output(), process.standard_error()};
}

}  // namespace kelvane::testing
