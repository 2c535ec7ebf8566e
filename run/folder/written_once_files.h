// A run folder's file system while its run goes on. The files the run
// changes are not made by the build: until the run writes one (a rename
// onto its name), every look at it (open, stat, access, resolve, listing)
// is answered from the template's file, so that the check and the rewrite
// read the template and the rewrite's new file lands in the run folder.
// Each such file is read from the template once and written once, never
// copied first. Every other operation is handed on.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "forwarding_files.h"

namespace kelvane {

// Files (absolute) with the mode that each is to be given back.
using KeptModes = std::vector<std::pair<std::filesystem::path, mode_t>>;

// A file of the run folder that the run has not written, and the template
// file it stands for.
struct UnwrittenFile {
  std::filesystem::path file;
  std::filesystem::path template_file;
};

class WrittenOnceFiles : public ForwardingFiles {
 public:
  explicit WrittenOnceFiles(FileSystem& files) : ForwardingFiles(files) {}

  // `file` (absolute, lexically normal, in an existing folder) is the run's
  // to write from the regular file `template_file`, whose permission bits
  // are `mode`. Until then it reads as a file of the run's own, writable by
  // its owner whatever `mode` says: the run may change a file that the
  // template keeps read-only.
  void expect(const std::filesystem::path& file, const std::filesystem::path& template_file, mode_t mode);
  // The files expected and never written; forgets them.
  std::vector<UnwrittenFile> take_unwritten();
  // The files written whose template mode let not even their owner write:
  // they were written writable, and are to get that mode back. Forgets them.
  KeptModes take_read_only_written();
  // Forgets every file expected or written.
  void forget();

  int open_for_reading(const std::filesystem::path& path, std::unique_ptr<ReadableFile>& file) override;
  int create_exclusive(const std::filesystem::path& path, mode_t mode, std::unique_ptr<WritableFile>& file) override;
  int open_not_following(const std::filesystem::path& path, std::unique_ptr<ReadableFile>& file) override;
  int copy_range(ReadableFile& from, WritableFile& to, std::size_t size, std::size_t& copied) override;
  int clone(ReadableFile& from, WritableFile& to) override;
  int copy_attributes(ReadableFile& from, const std::filesystem::path& from_path, WritableFile& to,
                      const std::filesystem::path& to_path, std::string& details) override;
  int copy_permissions(ReadableFile& from, const std::filesystem::path& from_path, WritableFile& to,
                       const std::filesystem::path& to_path, std::string& details) override;
  int rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) override;
  int hard_link(const std::filesystem::path& from, const std::filesystem::path& to) override;
  int sync_data(ReadableFile& file) override;
  int make_link(const std::filesystem::path& target, const std::filesystem::path& link) override;
  int status(const std::filesystem::path& path, struct stat& out) override;
  int link_status(const std::filesystem::path& path, struct stat& out) override;
  int access(const std::filesystem::path& path, int rights) override;
  int resolve(const std::filesystem::path& path, std::filesystem::path& out) override;
  int list_folder(const std::filesystem::path& folder, std::vector<std::string>& names) override;
  int attribute_flags(const std::filesystem::path& path, unsigned& flags) override;

 private:
  struct Expected {
    std::filesystem::path template_file;
    mode_t mode;
  };
  using ExpectedFiles = std::map<std::filesystem::path, Expected>;

  // The expected file that `path` names, relative ones taken from the
  // current folder; end() where it names none.
  ExpectedFiles::iterator expected(const std::filesystem::path& path);
  // The status of an expected file: the template file's, as a file of the run's own.
  int expected_status(ExpectedFiles::const_iterator found, struct stat& out);
  int open_expected(ExpectedFiles::const_iterator found, std::unique_ptr<ReadableFile>& file);
  // After a rename onto `path`: an expected file there is written.
  void written(const std::filesystem::path& path);

  ExpectedFiles expected_;
  KeptModes read_only_written_;
};

}  // namespace kelvane
