// What a run needs to keep its manifest: the rows seen before the check,
// where the manifests go, and the database the run read.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "manifest_recorder.h"
#include "output_path_error.h"
#include "run_options.h"
#include "update_run.h"

namespace kelvane {

// Where the manifest's version and arguments come from: the program that runs.
struct ManifestOrigin {
  std::string version;
  std::vector<std::string> arguments;
};

// Lets the recorder see the rows, and each file as it is, once the check
// has made sure they are files to read (a run the check stops has its
// manifest too); everything else is the run's own FileWork's.
class ManifestFileWork : public FileWork {
 public:
  ManifestFileWork(FileWork& work, ManifestRecorder& recorder, HashStop stop_requested = {})
      : work_(work), recorder_(recorder), stop_requested_(std::move(stop_requested)) {}

  void check(const std::vector<FileRows>& files) override {
    try {
      work_.check(files);
    } catch (const OutputPathError&) {
      throw;  // no manifest is written then
    } catch (...) {
      recorder_.rows_read(files, stop_requested_);
      throw;
    }
    recorder_.rows_read(files, stop_requested_);
  }
  void file_started(std::size_t file_number) override { work_.file_started(file_number); }
  void apply_change(const ChangeRow& row) override { work_.apply_change(row); }
  void apply_rows(const FileRows& file) override { work_.apply_rows(file); }
  RewriteWaits& waits() override { return work_.waits(); }

 private:
  FileWork& work_;
  ManifestRecorder& recorder_;
  HashStop stop_requested_;
};

// --manifest's file, made whole from the current folder, and the run
// folder's own, relative, where the run builds one from a template (the run
// works inside it).
std::vector<std::filesystem::path> manifest_targets(const RunOptions& options);

// The database file a connection string names, a relative one taken from
// `start_folder`; empty where it names none.
std::string database_path(const std::string& connection_string, const std::filesystem::path& start_folder);

// Writes the run's manifest to every target; nothing where the run ended
// before it read its rows or a stop came while it hashed. Throws FileIoError
// naming the manifest.
void write_run_manifests(const ManifestRecorder& recorder, const RunRecord& record, ManifestTable table,
                         const std::vector<std::filesystem::path>& targets, const HashStop& stop_requested = {});

}  // namespace kelvane
