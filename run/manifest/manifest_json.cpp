// Reading a manifest back through nlohmann-json's SAX parser: events in,
// only the wanted values kept, nothing built for the rest.
#include "manifest_json.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>

#include "file_kind.h"
#include "file_system.h"
#include "manifest_error.h"
#include "name_bytes.h"
#include "path_text.h"

namespace kelvane {
namespace {

using Json = nlohmann::json;

// Deeper than any manifest nests: the parser's own stack stays small.
constexpr std::size_t kDeepest = 32;

// The whole file, read only where it is a regular file of at most the limit.
std::string read_bounded(const std::filesystem::path& path, FileSystem& files) {
  std::unique_ptr<ReadableFile> file;
  // Without waiting on a FIFO: the open does not block, and nothing but a
  // regular file is read.
  int error = files.open_for_reading(path, file);
  struct stat status {};
  if (error == 0) error = file->status(status);
  if (error) throw ManifestError(path, "cannot be read: " + std::generic_category().message(error));
  if (!S_ISREG(status.st_mode)) {
    const std::string kind = file_kind_name(status.st_mode, "not a regular file");
    throw ManifestError(path, "is not a regular file (it is " + kind + ")");
  }
  const auto too_big = [&](std::uintmax_t size) {
    return ManifestError(path, "is " + std::to_string(size) + " bytes, more than the " +
                                   std::to_string(kManifestSizeLimit >> 20) + " MiB a manifest may have");
  };
  if (static_cast<std::uintmax_t>(status.st_size) > kManifestSizeLimit) throw too_big(status.st_size);
  // One byte more than it said shows a file that grew since; it may grow up
  // to the limit and one byte more, never further.
  std::string text(static_cast<std::size_t>(status.st_size) + 1, '\0');
  std::size_t used = 0;
  for (std::size_t got = 1; got > 0 && used <= kManifestSizeLimit; used += got) {
    if (used == text.size()) text.resize(std::min(2 * text.size(), kManifestSizeLimit + 1));
    if ((error = file->read(text.data() + used, text.size() - used, got)))
      throw ManifestError(path, "cannot be read: " + std::generic_category().message(error));
  }
  if (used > kManifestSizeLimit) throw too_big(used);
  text.resize(used);
  return text;
}

// Where in the manifest a value stands, by the containers around it.
enum class Place { kOther, kRoot, kTable, kFiles, kFile };

class SummaryReader : public nlohmann::json_sax<Json> {
 public:
  explicit SummaryReader(ManifestSummary& summary) : summary_(summary) {}

  const std::string& error() const { return error_; }
  bool root_is_object() const { return root_is_object_; }

  bool null() override { return value(nullptr); }
  bool boolean(bool) override { return value(nullptr, false); }
  bool number_integer(number_integer_t) override { return value(nullptr, false); }
  bool number_unsigned(number_unsigned_t) override { return value(nullptr, false); }
  bool number_float(number_float_t, const string_t&) override { return value(nullptr, false); }
  bool binary(binary_t&) override { return value(nullptr, false); }
  bool string(string_t& text) override { return value(&text); }
  bool key(string_t& name) override {
    key_ = name;
    return true;
  }
  bool start_object(std::size_t) override { return open(true); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
    error_ = error.what();
    return false;
  }

 private:
  struct Frame {
    Place place;
    std::string key;  // in an object, the key of the container in work
  };

  // The place of a container that opens in the one in work.
  Place child_place(bool object) const {
    if (frames_.empty()) return object ? Place::kRoot : Place::kOther;
    const Frame& parent = frames_.back();
    if (parent.place == Place::kRoot && object && parent.key == "table") return Place::kTable;
    if (parent.place == Place::kRoot && !object && parent.key == "files") return Place::kFiles;
    if (parent.place == Place::kFiles && object) return Place::kFile;
    return Place::kOther;
  }

  bool open(bool object) {
    if (frames_.size() >= kDeepest) {
      error_ = "nests deeper than a manifest does";
      return false;
    }
    if (!frames_.empty()) frames_.back().key = key_;
    const Place place = child_place(object);
    if (place == Place::kTable) {
      summary_.has_run = false;
      summary_.run_id.reset();
      summary_.rows_sha256.reset();
    }
    if (place == Place::kFiles) {
      summary_.has_files = true;
      summary_.files.clear();
    }
    if (place == Place::kFile) {
      summary_.files.emplace_back();
      escaped_.reset();
      fname_ = after_ = false;
    }
    if (frames_.empty() && !object) root_is_object_ = false;
    frames_.push_back({place, {}});
    return true;
  }

  bool close() {
    if (frames_.back().place == Place::kFile) finish_file();
    frames_.pop_back();
    return true;
  }

  // A value that is a text (`text`), null (no text, `is_null`), or anything else.
  bool value(std::string* text, bool is_null = true) {
    if (frames_.empty()) {
      root_is_object_ = false;
      return true;
    }
    const Frame& frame = frames_.back();
    if (frame.place == Place::kFiles) summary_.files_whole = false;  // a file that is no object
    if (frame.place == Place::kTable) table_value(key_, text, is_null);
    if (frame.place == Place::kFile) file_value(key_, text, is_null);
    return true;
  }

  void table_value(const std::string& key, std::string* text, bool is_null) {
    if (key == "run") {
      summary_.has_run = text != nullptr || is_null;
      summary_.run_id = text ? std::optional(*text) : std::nullopt;
    } else if (key == "rows_sha256") {
      summary_.rows_sha256 = text ? std::optional(*text) : std::nullopt;
    }
  }

  void file_value(const std::string& key, std::string* text, bool is_null) {
    RecordedFile& file = summary_.files.back();
    if (key == "fname" && text) {
      file.fname = std::move(*text);
      fname_ = true;
    } else if (key == "fname_bytes" && text) {
      escaped_ = name_from_escaped_bytes(*text);
      if (!escaped_) summary_.files_whole = false;
    } else if (key == "after_sha256" && (text || is_null)) {
      file.after_sha256 = text ? std::optional(std::move(*text)) : std::nullopt;
      after_ = true;
    }
  }

  void finish_file() {
    if (!fname_ || !after_) summary_.files_whole = false;
    if (escaped_) summary_.files.back().fname = std::move(*escaped_);
  }

  ManifestSummary& summary_;
  std::vector<Frame> frames_;
  std::string key_;
  std::string error_;
  bool root_is_object_ = true;
  bool fname_ = false;
  bool after_ = false;
  std::optional<std::string> escaped_;
};

}  // namespace

ManifestError::ManifestError(const std::filesystem::path& path, const std::string& reason)
    : FileError("manifest " + path_text(path) + " " + reason, path) {}

ManifestSummary read_manifest_summary(const std::filesystem::path& manifest, FileSystem& files) {
  const std::string text = read_bounded(manifest, files);
  ManifestSummary summary;
  SummaryReader reader(summary);
  const bool parsed = Json::sax_parse(text, &reader);
  if (!reader.error().empty() && reader.error().starts_with("nests"))
    throw ManifestError(manifest, "is not a manifest (it " + reader.error() + ")");
  if (!parsed || !reader.root_is_object()) throw ManifestError(manifest, "is not a manifest (no JSON object)");
  return summary;
}

nlohmann::json read_manifest_json(const std::filesystem::path& manifest, FileSystem& files) {
  const std::string text = read_bounded(manifest, files);
  // The parser recurses once for each level, and keeps a frame for each even
  // where the callback discards the value: a manifest nests a few levels, and
  // one that nests deeper is refused at the first level too deep, before the
  // stack or the parser's own frames can grow with the file.
  const Json::parser_callback_t depth_check = [&manifest](int depth, Json::parse_event_t, Json&) {
    if (depth > static_cast<int>(kDeepest))
      throw ManifestError(manifest, "is not a manifest (it nests deeper than a manifest does)");
    return true;
  };
  Json json;
  try {
    json = Json::parse(text, depth_check, false);
  } catch (const Json::exception&) {
    json = Json(Json::value_t::discarded);
  }
  if (json.is_discarded() || !json.is_object()) throw ManifestError(manifest, "is not a manifest (no JSON object)");
  return json;
}

}  // namespace kelvane
