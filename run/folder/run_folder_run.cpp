// A run inside a run folder built from a template.
#include "run_folder_run.h"

#include "printable_text.h"

namespace kelvane {

RunFolderRun::RunFolderRun(const RunRequest& request, FileSystem& files, WrittenOnceFiles& run_files)
    : run_id_(request.run_id) {
  // With no template build_ stays empty, and the other methods take that as the sign to do
  // nothing.
  if (request.template_folder.empty()) return;
  build_.emplace(request.template_folder, request.run_folder, files, &run_files);
  if (request.rebuild) build_->rebuild_when_built();
}

FolderOutcome RunFolderRun::enter(const std::vector<FileRows>& files) {
  if (!build_) return FolderOutcome::kGoOn;
  // Asked before build(), so a finished folder costs no temporary one; a different folder in the
  // way throws here.
  if (build_->already_done(files, run_id_)) return FolderOutcome::kAlreadyDone;
  build_->build(files);
  return FolderOutcome::kGoOn;
}

FolderOutcome RunFolderRun::place() {
  // The empty case is tested first, so build_ is not dereferenced unset; false from its place()
  // becomes kAlreadyDone.
  return !build_ || build_->place() ? FolderOutcome::kGoOn : FolderOutcome::kAlreadyDone;
}

std::string RunFolderRun::done_text() const {
  return build_ ? escape_control_bytes(build_->run_folder().string()) + ": already done" : std::string();
}

}  // namespace kelvane
