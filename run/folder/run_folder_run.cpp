// A run inside a run folder built from a template.
#include "run_folder_run.h"

#include "printable_text.h"

namespace kelvane {

RunFolderRun::RunFolderRun(const RunOptions& options, FileWork& work) : work_(work), run_id_(options.run_id) {
  if (options.template_folder.empty()) return;
  build_.emplace(options.template_folder, options.run_folder);
  if (options.rebuild) build_->rebuild_when_built();
}

void RunFolderRun::check(const std::vector<FileRows>& files) {
  if (build_) {
    if (build_->already_done(files, run_id_))
      throw RunFolderDone(escape_control_bytes(build_->run_folder().string()) + ": already done");
    build_->build(files);
  }
  work_.check(files);
}

void RunFolderRun::place() {
  if (build_ && !build_->place())
    throw RunFolderDone(escape_control_bytes(build_->run_folder().string()) + ": already done");
}

}  // namespace kelvane
