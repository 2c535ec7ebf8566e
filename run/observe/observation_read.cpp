// One pass over each output file for all of its observations.
#include "observation_read.h"

#include <sys/stat.h>

#include <algorithm>
#include <unordered_map>
#include <variant>

#include "errors.h"
#include "file_errors.h"
#include "observed_item.h"
#include "output_lines.h"
#include "parameter_path.h"

namespace kelvane {
namespace {

// The observations of one file, by their index in the run's list.
struct FileObservations {
  std::string fname;
  std::vector<std::size_t> indices;
};

std::vector<FileObservations> by_file(const std::vector<Observation>& observations) {
  std::vector<FileObservations> files;
  std::unordered_map<std::string, std::size_t> known;
  for (std::size_t i = 0; i < observations.size(); ++i) {
    const auto [at, added] = known.try_emplace(observations[i].fname, files.size());
    if (added) files.push_back({observations[i].fname, {}});
    files[at->second].indices.push_back(i);
  }
  return files;
}

class FileReading {
 public:
  FileReading(const std::vector<Observation>& observations, ObservedValues& out)
      : observations_(observations), out_(out) {}

  void read(const FileObservations& file, FileSystem& files) {
    std::vector<std::size_t> order = file.indices;
    // A keyed observation would have its line and item resolved here, by a
    // scan of the file's lines, before the walk reads the items.
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
      const Observation& x = observations_[a];
      const Observation& y = observations_[b];
      return x.line != y.line ? x.line < y.line : x.item < y.item;
    });
    std::unique_ptr<OutputLines> in = opened(file, files);
    if (!in) return;
    walk(order, *in);
  }

 private:
  std::unique_ptr<OutputLines> opened(const FileObservations& file, FileSystem& files) {
    const std::filesystem::path path = parameter_file_path(file.fname);
    std::string why;
    try {
      struct stat status {};
      std::unique_ptr<ReadableFile> handle = open_for_reading(files, path, "output file", status);
      if (S_ISREG(status.st_mode)) return std::make_unique<OutputLines>(std::move(handle), path);
      why = "it is not a regular file";
    } catch (const FileIoError& error) {
      why = error.what();
    }
    for (std::size_t index : file.indices) problem(index, "cannot be read: " + why);
    return nullptr;
  }

  void walk(const std::vector<std::size_t>& order, OutputLines& in) {
    std::int64_t at = 0;  // lines read so far
    std::optional<std::string> line;
    for (std::size_t index : order) {
      const Observation& observation = observations_[index];
      if (observation.line < 1) {
        problem(index, "there is no line " + std::to_string(observation.line) + ": lines count from 1");
        continue;
      }
      if (at < observation.line) {
        const std::int64_t wanted = observation.line - 1 - at;
        const std::int64_t skipped = in.skip(wanted);
        at += skipped;
        line = skipped == wanted ? in.next_line() : std::nullopt;
        if (line) ++at;
      }
      if (at < observation.line) {
        problem(index, "the file has " + std::to_string(at) + " lines");
        continue;
      }
      take(index, *line);
    }
  }

  void take(std::size_t index, const std::string& line) {
    const Observation& observation = observations_[index];
    const ObservedValue value = observed_value(line, observation.item);
    if (const auto* problem_found = std::get_if<ObservedProblem>(&value)) {
      problem(index, "item " + std::to_string(observation.item) + ": " + problem_found->text);
      return;
    }
    out_.values[index] = {std::get<ObservedNumber>(value).text, observation.line, observation.item};
  }

  void problem(std::size_t index, const std::string& text) {
    out_.problems.push_back(observation_label(observations_[index]) + ": " + text);
  }

  const std::vector<Observation>& observations_;
  ObservedValues& out_;
};

}  // namespace

ObservedValues read_observed_values(const std::vector<Observation>& observations, FileSystem& files) {
  ObservedValues out;
  out.values.resize(observations.size());
  FileReading reading(observations, out);
  for (const FileObservations& file : by_file(observations)) reading.read(file, files);
  return out;
}

}  // namespace kelvane
