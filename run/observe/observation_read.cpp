// One pass over each output file for all of its observations; a file whose
// observations name keys is read once before, to find them.
#include "observation_read.h"

#include <sys/stat.h>

#include <algorithm>
#include <unordered_map>
#include <variant>

#include "errors.h"
#include "file_errors.h"
#include "key_scan.h"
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

// Where an observation reads: its line and item, a keyed one's once its key
// is found; `found` false for a key that is not.
struct Place {
  std::int64_t line = 0;
  std::int64_t item = 0;
  bool found = true;
};

class FileReading {
 public:
  FileReading(const std::vector<Observation>& observations, FileSystem& files, ObservedValues& out)
      : observations_(observations), files_(files), out_(out), places_(observations.size()) {
    for (std::size_t i = 0; i < observations.size(); ++i) places_[i] = {observations[i].line, observations[i].item};
  }

  void read(const FileObservations& file) {
    std::unique_ptr<OutputLines> in = opened(file);
    if (!in) return;
    if (!find_keys(file, in)) return;
    std::vector<std::size_t> order;
    for (const std::size_t index : file.indices)
      if (places_[index].found) order.push_back(index);
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
      const Place& x = places_[a];
      const Place& y = places_[b];
      return x.line != y.line ? x.line < y.line : x.item < y.item;
    });
    walk(order, *in);
  }

 private:
  std::unique_ptr<OutputLines> opened(const FileObservations& file) {
    const std::filesystem::path path = parameter_file_path(file.fname);
    std::string why;
    try {
      struct stat status {};
      std::unique_ptr<ReadableFile> handle = open_for_reading(files_, path, "output file", status);
      if (S_ISREG(status.st_mode)) return std::make_unique<OutputLines>(std::move(handle), path);
      why = "it is not a regular file";
    } catch (const FileIoError& error) {
      why = error.what();
    }
    for (const std::size_t index : file.indices) problem(index, "cannot be read: " + why);
    return nullptr;
  }

  // The keyed observations' lines and items, from one read of the file
  // before the walk; the walk then reads the file again. False where the
  // file could not be read again.
  bool find_keys(const FileObservations& file, std::unique_ptr<OutputLines>& in) {
    std::vector<std::size_t> keyed;
    std::vector<KeyedAddress> addresses;
    for (const std::size_t index : file.indices) {
      const Observation& observation = observations_[index];
      if (observation.key.empty()) continue;
      keyed.push_back(index);
      addresses.push_back({observation.key, observation.section, observation.line, observation.item});
    }
    if (keyed.empty()) return true;
    KeyScan scan(std::move(addresses));
    while (const std::optional<std::string> line = in->next_line()) scan.take_line(*line);
    const std::vector<KeyedResult> results = scan.finish();
    for (std::size_t i = 0; i < keyed.size(); ++i) settle(keyed[i], results.at(i));
    in = opened(file);
    return in != nullptr;
  }

  void settle(std::size_t index, const KeyedResult& result) {
    if (const auto* place = std::get_if<KeyedPlace>(&result)) {
      places_[index] = {place->line, place->item};
      return;
    }
    places_[index].found = false;
    problem(index, std::get<KeyedProblem>(result).text);
  }

  void walk(const std::vector<std::size_t>& order, OutputLines& in) {
    std::int64_t at = 0;  // lines read so far
    std::optional<std::string> line;
    for (const std::size_t index : order) {
      const Place& place = places_[index];
      if (place.line < 1) {
        problem(index, "there is no line " + std::to_string(place.line) + ": lines count from 1");
        continue;
      }
      if (at < place.line) {
        const std::int64_t wanted = place.line - 1 - at;
        const std::int64_t skipped = in.skip(wanted);
        at += skipped;
        line = skipped == wanted ? in.next_line() : std::nullopt;
        if (line) ++at;
      }
      if (at < place.line) {
        problem(index, "the file has " + std::to_string(at) + " lines");
        continue;
      }
      take(index, *line);
    }
  }

  void take(std::size_t index, const std::string& line) {
    Place& place = places_[index];
    // A key counts the item rule's items; an overflow before it counts here.
    if (!observations_[index].key.empty()) place.item = observed_item_of_rule_item(line, place.item);
    const ObservedValue value = observed_value(line, place.item);
    if (const auto* problem_found = std::get_if<ObservedProblem>(&value)) {
      problem(index, place_text(index) + "item " + std::to_string(place.item) + ": " + problem_found->text);
      return;
    }
    out_.values[index] = {std::get<ObservedNumber>(value).text, static_cast<std::int32_t>(place.line),
                          static_cast<std::int32_t>(place.item)};
  }

  // A keyed observation's problem says where its key led.
  std::string place_text(std::size_t index) const {
    if (observations_[index].key.empty()) return "";
    return "line " + std::to_string(places_[index].line) + " ";
  }

  void problem(std::size_t index, const std::string& text) {
    out_.problems.push_back(observation_label(observations_[index]) + ": " + text);
  }

  const std::vector<Observation>& observations_;
  FileSystem& files_;
  ObservedValues& out_;
  std::vector<Place> places_;  // by observation
};

}  // namespace

ObservedValues read_observed_values(const std::vector<Observation>& observations, FileSystem& files) {
  ObservedValues out;
  out.values.resize(observations.size());
  FileReading reading(observations, files, out);
  for (const FileObservations& file : by_file(observations)) reading.read(file);
  return out;
}

}  // namespace kelvane
