// A whole text under a name, through the durable replace.
#include "text_file_write.h"

#include <sys/stat.h>

#include <memory>

#include "durable_replace.h"
#include "posix_file.h"

namespace kelvane {
namespace {

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void replace_with_text(FileSystem& files, const std::filesystem::path& target, std::string_view text,
                       const std::string& what) {
  // These files take no turn lock, so their temporary names are of their
  // own form, which a run's clean-up of leftovers never matches.
  DurableReplace replace(files, target, kReportPrefix, what);
  std::unique_ptr<WritableFile> file = replace.take_file();
  if (const int error = file->set_mode(new_file_mode()))
    throw_file_error(error, target, "cannot set the permissions of the new " + what);
  if (const int error = file->write(text.data(), text.size()))
    throw_file_error(error, target, "cannot write the new " + what);
  replace.commit(std::move(file));
}

}  // namespace kelvane
