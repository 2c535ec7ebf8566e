// Writing a whole text file the tool makes (a report, a capture, a
// manifest) under a user's name through the one durable replace.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "file_system.h"

namespace kelvane {

// Puts `text` at `target`: a reader sees the old file or the whole new one,
// never half of it, and a power loss keeps one of the two. The new file gets
// the permissions a new file of the user gets (0666 less the umask); `what`
// names the file in messages. Throws FileIoError naming `target`.
void replace_with_text(FileSystem& files, const std::filesystem::path& target, std::string_view text,
                       const std::string& what);

}  // namespace kelvane
