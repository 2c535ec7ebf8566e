// Telling the kernel's file systems by their magic numbers.
#include "file_system_kind.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace kelvane {
namespace {

struct KernelFileSystem {
  long type;
  std::string_view name;
};

constexpr KernelFileSystem kKernelFileSystems[] = {
    {PROC_SUPER_MAGIC, "proc"},    {SYSFS_MAGIC, "sysfs"},         {DEVPTS_SUPER_MAGIC, "devpts"},
    {DEBUGFS_MAGIC, "debugfs"},    {TRACEFS_MAGIC, "tracefs"},     {SECURITYFS_MAGIC, "securityfs"},
    {CGROUP_SUPER_MAGIC, "cgroup"}, {CGROUP2_SUPER_MAGIC, "cgroup2"}, {BPF_FS_MAGIC, "bpf"},
    {PSTOREFS_MAGIC, "pstore"},    {EFIVARFS_MAGIC, "efivarfs"},   {SELINUX_MAGIC, "selinuxfs"},
    {0x62656570, "configfs"},      {0x65735543, "fusectl"},        {0x42494e4d, "binfmt_misc"},
};

}  // namespace

std::optional<std::string_view> kernel_file_system_name(long type) {
  for (const KernelFileSystem& each : kKernelFileSystems)
    if (each.type == type) return each.name;
  return std::nullopt;
}

std::optional<std::string_view> kernel_file_system_of(const std::filesystem::path& path) {
  // The entry itself lives in its folder; what it leads to, where a link goes.
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  if (auto name = kernel_file_system_at(folder)) return name;
  return kernel_file_system_at(path);
}

std::optional<std::string_view> kernel_file_system_at(const std::filesystem::path& path) {
  struct statfs system {};
  if (::statfs(path.c_str(), &system) != 0) return std::nullopt;  // a file still to be made
  if (auto name = kernel_file_system_name(static_cast<long>(system.f_type))) return name;
  // devtmpfs tells itself as tmpfs: it is known as the file system that
  // holds the system's null device, whatever the folder is called.
  struct stat status {}, null_device {};
  if (system.f_type == TMPFS_MAGIC && ::stat(path.c_str(), &status) == 0 &&
      ::stat("/dev/null", &null_device) == 0 && S_ISCHR(null_device.st_mode) &&
      status.st_dev == null_device.st_dev)
    return "devtmpfs";
  return std::nullopt;
}

}  // namespace kelvane
