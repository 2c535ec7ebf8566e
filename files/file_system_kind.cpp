// Telling the kernel's file systems by their magic numbers.
#include "file_system_kind.h"

#include <linux/magic.h>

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

std::optional<std::string_view> kernel_file_system_of(FileSystem& files, const std::filesystem::path& path) {
  // The entry itself lives in its folder; what it leads to, where a link goes.
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  if (auto name = kernel_file_system_at(files, folder)) return name;
  return kernel_file_system_at(files, path);
}

std::optional<std::string_view> kernel_file_system_at(FileSystem& files, const std::filesystem::path& path) {
  std::optional<std::string_view> name;
  if (files.kernel_file_system(path, name) != 0) return std::nullopt;  // a file still to be made
  return name;
}

}  // namespace kelvane
