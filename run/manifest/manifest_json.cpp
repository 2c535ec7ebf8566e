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

class SummaryReader final : public nlohmann::json_sax<Json> {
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

// The JSON of what it is fed, as nlohmann-json's own parse builds it; a
// container deeper than a manifest nests ends the parse, before its frames
// can grow with the file.
class BoundedDom {
 public:
  using string_t = Json::string_t;

  explicit BoundedDom(Json& result) : dom_(result, false) {}

  bool too_deep() const { return too_deep_; }

  bool null() { return dom_.null(); }
  bool boolean(bool value) { return dom_.boolean(value); }
  bool number_integer(Json::number_integer_t value) { return dom_.number_integer(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return dom_.number_unsigned(value); }
  bool number_float(Json::number_float_t value, const string_t& text) { return dom_.number_float(value, text); }
  bool binary(Json::binary_t& value) { return dom_.binary(value); }
  bool string(string_t& text) { return dom_.string(text); }
  bool key(string_t& name) { return dom_.key(name); }
  bool start_object(std::size_t size) { return open() && dom_.start_object(size); }
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t size) { return open() && dom_.start_array(size); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  bool parse_error(std::size_t at, const std::string& token, const nlohmann::detail::exception& error) {
    return dom_.parse_error(at, token, error);
  }

 private:
  bool open() {
    if (depth_ >= kDeepest) {
      too_deep_ = true;
      return false;
    }
    ++depth_;
    return true;
  }

  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  std::size_t depth_ = 0;
  bool too_deep_ = false;
};

// The summary and, in the same parse, the JSON of the root's "template"
// value alone: --verify needs no more, and a parse of a run folder's
// manifest costs nearly half as much as hashing the files it lists.
class SummaryAndTemplateReader {
 public:
  using string_t = Json::string_t;

  SummaryAndTemplateReader(ManifestSummary& summary, Json& template_record)
      : summary_(summary), template_(template_record) {}

  const SummaryReader& summary() const { return summary_; }
  bool found_template() const { return found_; }

  bool null() { return summary_.null() && scalar([](BoundedDom& dom) { return dom.null(); }); }
  bool boolean(bool value) {
    return summary_.boolean(value) && scalar([&](BoundedDom& dom) { return dom.boolean(value); });
  }
  bool number_integer(Json::number_integer_t value) {
    return summary_.number_integer(value) && scalar([&](BoundedDom& dom) { return dom.number_integer(value); });
  }
  bool number_unsigned(Json::number_unsigned_t value) {
    return summary_.number_unsigned(value) && scalar([&](BoundedDom& dom) { return dom.number_unsigned(value); });
  }
  bool number_float(Json::number_float_t value, const string_t& text) {
    return summary_.number_float(value, text) &&
           scalar([&](BoundedDom& dom) { return dom.number_float(value, text); });
  }
  bool binary(Json::binary_t& value) {
    return scalar([&](BoundedDom& dom) { return dom.binary(value); }) && summary_.binary(value);
  }
  // The template's copy first: the summary may take the text over.
  bool string(string_t& text) {
    return scalar([&](BoundedDom& dom) { return dom.string(text); }) && summary_.string(text);
  }
  bool key(string_t& name) {
    if (in_template()) return template_.key(name) && summary_.key(name);
    template_next_ = depth_ == 1 && name == "template";
    return summary_.key(name);
  }
  bool start_object(std::size_t size) {
    return summary_.start_object(size) && (!open() || template_.start_object(size));
  }
  bool end_object() { return summary_.end_object() && close([](BoundedDom& dom) { return dom.end_object(); }); }
  bool start_array(std::size_t size) { return summary_.start_array(size) && (!open() || template_.start_array(size)); }
  bool end_array() { return summary_.end_array() && close([](BoundedDom& dom) { return dom.end_array(); }); }
  bool parse_error(std::size_t at, const std::string& token, const nlohmann::detail::exception& error) {
    return summary_.parse_error(at, token, error);
  }

 private:
  bool in_template() const { return template_depth_ != 0; }

  // A value that is no container: the template's where it is inside it or is it.
  template <typename Feed>
  bool scalar(Feed feed) {
    if (!in_template() && !template_next_) return true;
    found_ = found_ || template_next_;
    template_next_ = false;
    return feed(template_);
  }

  // A container opens; true where it is the template or inside it.
  bool open() {
    ++depth_;
    if (!in_template() && template_next_) {
      template_depth_ = depth_;
      found_ = true;
    }
    template_next_ = false;
    return in_template();
  }

  template <typename Feed>
  bool close(Feed feed) {
    const bool fed = !in_template() || feed(template_);
    if (depth_ == template_depth_) template_depth_ = 0;
    --depth_;
    return fed;
  }

  SummaryReader summary_;
  BoundedDom template_;
  std::size_t depth_ = 0;           // the containers open
  std::size_t template_depth_ = 0;  // where the template opened; 0 outside it
  bool template_next_ = false;      // the key just read is the root's "template"
  bool found_ = false;
};

// Throws ManifestError where the summary's parse failed or found no manifest.
void check_summary_parse(const std::filesystem::path& manifest, const SummaryReader& reader, bool parsed) {
  if (!reader.error().empty() && reader.error().starts_with("nests"))
    throw ManifestError(manifest, "is not a manifest (it " + reader.error() + ")");
  if (!parsed || !reader.root_is_object()) throw ManifestError(manifest, "is not a manifest (no JSON object)");
}

}  // namespace

ManifestError::ManifestError(const std::filesystem::path& path, const std::string& reason)
    : FileError("manifest " + path_text(path) + " " + reason, path) {}

ManifestSummary read_manifest_summary(const std::filesystem::path& manifest, FileSystem& files) {
  const std::string text = read_bounded(manifest, files);
  ManifestSummary summary;
  SummaryReader reader(summary);
  check_summary_parse(manifest, reader, Json::sax_parse(text, &reader));
  return summary;
}

ManifestSummary read_manifest_for_verify(const std::filesystem::path& manifest, FileSystem& files,
                                         nlohmann::json& template_only) {
  const std::string text = read_bounded(manifest, files);
  ManifestSummary summary;
  Json template_record;
  SummaryAndTemplateReader reader(summary, template_record);
  check_summary_parse(manifest, reader.summary(), Json::sax_parse(text, &reader));
  template_only = Json::object();
  if (reader.found_template()) template_only["template"] = std::move(template_record);
  return summary;
}

nlohmann::json read_manifest_json(const std::filesystem::path& manifest, FileSystem& files) {
  const std::string text = read_bounded(manifest, files);
  Json json;
  BoundedDom dom(json);
  const bool parsed = Json::sax_parse(text, &dom);
  if (dom.too_deep()) throw ManifestError(manifest, "is not a manifest (it nests deeper than a manifest does)");
  if (!parsed || !json.is_object()) throw ManifestError(manifest, "is not a manifest (no JSON object)");
  return json;
}

}  // namespace kelvane
