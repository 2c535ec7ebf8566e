// The plan of a whole run: every file of the change table read once, and
// for each row what it would do, before anything is written.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_plan.h"
#include "file_system.h"
#include "rewrite_checks.h"
#include "rewrite_options.h"
#include "run_record.h"
#include "run_rows.h"

namespace kelvane {

// Why the file named `fname` cannot be rewritten at all, worded to follow
// its name ("cannot be read: No such file or directory", "is not a regular
// file (a FIFO)"); nothing when it can.
std::optional<std::string> file_problem(FileSystem& files, std::string_view fname);
// The same, with what was learnt of the folders of the check's earlier files.
std::optional<std::string> file_problem(FolderFacts& folders, std::string_view fname);

// Plans one file's rows against the file as it is now.
FileRecord plan_file_rows(FileSystem& file_system, const FileRows& file, const RewriteOptions& options = {});

// Plans every file: each is read once, up to the last line its rows name.
RunRecord plan_run(FileSystem& file_system, const std::vector<FileRows>& files, const RewriteOptions& options = {});
// The same, each file's record handed to `planned` as soon as it is made,
// so that a run need hold no more than one file's.
void plan_run(FileSystem& file_system, const std::vector<FileRows>& files, const RewriteOptions& options,
              const std::function<void(FileRecord&&)>& planned);

// The check's plan of a run: the record, and for each file, in the same
// order, the plan its rewrite carries out (the texts only the record shows
// left out, so that it holds no more of the file than the changed items).
struct RunPlan {
  RunRecord record;
  std::vector<std::optional<FilePlan>> files;
};

// Plans the run and throws PlanCheckError listing every problem when any
// row or file would fail; otherwise returns the plan, every row not yet
// reached.
RunPlan check_run(FileSystem& file_system, const std::vector<FileRows>& files, const RewriteOptions& options = {});

}  // namespace kelvane
