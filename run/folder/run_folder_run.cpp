// A run inside a run folder built from a template.
#include "run_folder_run.h"

#include "printable_text.h"

namespace kelvane {

RunFolderRun::RunFolderRun(const RunRequest& request, FileSystem& files, WrittenOnceFiles& run_files)
    : run_id_(request.run_id) {
  if (request.template_folder.empty()) return;
  build_.emplace(request.template_folder, request.run_folder, files, &run_files);
  if (request.rebuild) build_->rebuild_when_built();
}

void RunFolderRun::enter(const std::vector<FileRows>& files) {
  if (!build_) return;
  if (build_->already_done(files, run_id_))
    throw RunFolderDone(escape_control_bytes(build_->run_folder().string()) + ": already done");
  build_->build(files);
}

void RunFolderRun::place() {
  if (build_ && !build_->place())
    throw RunFolderDone(escape_control_bytes(build_->run_folder().string()) + ": already done");
}

}  // namespace kelvane
