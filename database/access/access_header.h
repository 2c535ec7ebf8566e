// What an Access file's header page says about protection: a database
// password, and encryption of its pages.
#pragma once

#include <string>
#include <string_view>

#include "file_system.h"

namespace kelvane {

struct AccessProtection {
  bool password = false;   // a database password is set
  bool encrypted = false;  // the pages are encrypted (an encoding key is set)
};

// `header` is the file's first page (at least 0x98 bytes of it). Jet 3
// files (Access 97) keep their password elsewhere: only their encryption
// is told.
AccessProtection access_protection(std::string_view header);

// Throws DatabaseError naming `path` (from the current folder of `files`) and the cause when the file whose
// header page is `header` is password-protected or encrypted: the drivers of
// Access itself would ask for the password, and libmdb reads an encrypted
// file as garbage.
void refuse_protected_access_file(FileSystem& files, const std::string& path, std::string_view header);

}  // namespace kelvane
