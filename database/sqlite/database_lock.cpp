// /proc/locks lists every file lock by device and inode ("1: POSIX ADVISORY
// WRITE 4242 08:01:1234 ..."); SQLite locks the database file itself, and in
// WAL mode its -shm file, with POSIX locks.
#include "database_lock.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "database_file.h"
#include "database_path.h"

namespace kelvane {
namespace {

struct FileId {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned long inode = 0;
};

// The system's tables are small; a lock table past this is read in part.
constexpr std::size_t kMostTableBytes = std::size_t{16} << 20;

std::optional<FileId> file_id(FileSystem& files, const std::string& path) {
  struct stat status {};
  if (files.status(path, status) != 0) return std::nullopt;
  return FileId{::major(status.st_dev), ::minor(status.st_dev), static_cast<unsigned long>(status.st_ino)};
}

// "08:01:1234": major and minor in hex, the inode in decimal.
bool names_file(const std::string& device_inode, const FileId& id) {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned long inode = 0;
  if (std::sscanf(device_inode.c_str(), "%x:%x:%lu", &major, &minor, &inode) != 3) return false;
  return major == id.major && minor == id.minor && inode == id.inode;
}

std::string program_of(FileSystem& files, long pid) {
  const std::optional<std::string> comm = read_system_file(files, "/proc/" + std::to_string(pid) + "/comm", 256);
  if (!comm) return {};
  return comm->substr(0, comm->find('\n'));
}

std::optional<LockHolder> holder_in_lock_table(FileSystem& files, const FileId& id) {
  const std::optional<std::string> locks = read_system_file(files, "/proc/locks", kMostTableBytes);
  if (!locks) return std::nullopt;
  std::istringstream table(*locks);
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, device_inode;
    long pid = 0;
    if (!(fields >> number >> kind)) continue;
    // A lock another process is waiting for is marked "->" and held by nobody.
    if (kind == "->") continue;
    if (!(fields >> mode >> access >> pid >> device_inode)) continue;
    // Open-file-description locks show no process (-1).
    if (pid <= 0 || pid == static_cast<long>(::getpid()) || !names_file(device_inode, id)) continue;
    return LockHolder{pid, program_of(files, pid)};
  }
  return std::nullopt;
}

}  // namespace

std::optional<LockHolder> lock_holder_of(FileSystem& files, const std::string& path) {
  for (const std::string& file : {path, path + "-shm"}) {
    const std::optional<FileId> id = file_id(files, file);
    if (!id) continue;
    if (auto holder = holder_in_lock_table(files, *id)) return holder;
  }
  return std::nullopt;
}

std::string locked_database_message(FileSystem& files, const std::string& path, std::chrono::milliseconds waited) {
  std::string text = "database \"" + shown_path(files, path) + "\" is locked by another program that is writing it";
  if (const std::optional<LockHolder> holder = lock_holder_of(files, path)) {
    text += " (probably \"" + (holder->program.empty() ? std::string("?") : holder->program) + "\", process " +
            std::to_string(holder->pid) + ")";
  }
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(waited).count();
  text += "; waited " + (seconds > 0 ? std::to_string(seconds) + " s" : std::to_string(waited.count()) + " ms") +
          ". Let that program finish its change (save or cancel it, or close the database there), then run again";
  return text;
}

}  // namespace kelvane
