// Small parts, each read as a stream like the sheets. Counts are bounded,
// so that a hostile part of many tiny elements cannot make the tables
// built from it outgrow memory.
#include "xlsx_parts.h"

#include <charconv>
#include <map>

#include "database_errors.h"
#include "xml_part.h"

namespace kelvane {
namespace {

// Turns the supporting parts of a workbook into plain tables. Each read function makes a handler,
// lets parse_xml_part drive its start, end and text calls, and returns what the handler gathered.
// Relationship targets become archive part names, so a caller can look them up directly. Cell
// formats are worked out after the whole styles part is read, while each shared string is counted
// against the caller's HeldBytes before it is stored.
constexpr std::size_t kMostStyles = 65536;
constexpr std::size_t kMostSharedStrings = std::size_t{8} << 20;
// 32 << 20 is 33554432 bytes; the message shifts it back by 20 to say 32 MiB.
constexpr std::size_t kMostStringBytes = std::size_t{32} << 20;

[[noreturn]] void fail(ZipArchive& archive, const std::string& part, const std::string& why) {
  throw DatabaseError("spreadsheet \"" + archive.path() + "\", part " + part + ": " + why);
}

// "xl/workbook.xml" gives "xl"; a name without a slash lies at the root and gives "".
std::string folder_of(const std::string& part) {
  const std::size_t slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash);
}

// A relationship's target as a part name: from the package's root where it
// starts with '/', else from the source part's folder, ".." resolved.
std::string part_name(const std::string& folder, std::string_view target) {
  std::vector<std::string> segments;
  std::string path = target.starts_with('/') ? std::string(target.substr(1)) : (folder.empty() ? "" : folder + "/") + std::string(target);
  std::size_t start = 0;
  // The end of the path counts as a slash, so the last segment is taken too, and start then
  // becomes size() + 1 and ends the loop. From folder "xl", "../docs/a.xml" drops "xl" and gives
  // "docs/a.xml".
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string segment = path.substr(start, slash - start);
    if (segment == "..") {
      // A ".." at the root has nothing to remove and is ignored, so a name never leads out of the
      // package.
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
    start = slash + 1;
  }
  std::string name;
  for (const std::string& segment : segments) name += (name.empty() ? "" : "/") + segment;
  return name;
}

std::string relationships_part(const std::string& part) {
  if (part.empty()) return "_rels/.rels";
  const std::string folder = folder_of(part);
  // The + 1 skips the slash after the folder. A part at the root, such as "a.xml", gives
  // "_rels/a.xml.rels".
  return (folder.empty() ? "" : folder + "/") + "_rels/" + part.substr(folder.empty() ? 0 : folder.size() + 1) + ".rels";
}

// The whole text must be a number that fits an int: null, "", "12x" and an overflowing value all
// give -1.
int number_of(const char* text) {
  int value = -1;
  if (!text) return value;
  const std::string_view digits(text);
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return result.ec == std::errc() && result.ptr == digits.data() + digits.size() ? value : -1;
}

// A relationship's id attribute lives in the relationships namespace,
// which transitional and strict files spell differently.
const char* relationship_id(const char** attributes) {
  for (const char** at = attributes; at && *at; at += 2) {
    const std::string_view name = at[0];
    // Names arrive as namespace, '|', local name. Asking for "relationships|" accepts either
    // spelling of the namespace and passes over an id attribute that has none. The value returned
    // is the parser's own text, so the caller copies it.
    if (xml_local_name(name) == "id" && name.find("relationships|") != std::string_view::npos) return at[1];
  }
  return nullptr;
}

class RelationshipsHandler : public XmlHandler {
 public:
  explicit RelationshipsHandler(std::string folder) : folder_(std::move(folder)) {}

  void start(std::string_view name, const char** attributes) override {
    if (xml_local_name(name) != "Relationship") return;
    const char* id = xml_attribute(attributes, "Id");
    const char* type = xml_attribute(attributes, "Type");
    const char* target = xml_attribute(attributes, "Target");
    const char* mode = xml_attribute(attributes, "TargetMode");
    // An external target is no part of the archive, and an entry lacking one of the three
    // attributes cannot be followed; both are left out.
    if (!id || !type || !target || (mode && std::string_view(mode) == "External")) return;
    const std::string_view kind(type);
    // Without a slash rfind gives npos, and npos + 1 is 0, so the whole type is kept.
    found.push_back({id, std::string(kind.substr(kind.rfind('/') + 1)), part_name(folder_, target)});
  }
  void end(std::string_view) override {}

  std::vector<XlsxRelationship> found;

 private:
  std::string folder_;
};

class SheetListHandler : public XmlHandler {
 public:
  void start(std::string_view name, const char** attributes) override {
    if (xml_local_name(name) != "sheet") return;
    const char* sheet = xml_attribute(attributes, "name");
    const char* id = relationship_id(attributes);
    if (sheet && id) found.push_back({sheet, id});
  }
  void end(std::string_view) override {}

  std::vector<XlsxSheetEntry> found;
};

class StylesHandler : public XmlHandler {
 public:
  StylesHandler(ZipArchive& archive, const std::string& part) : archive_(archive), part_(part) {}

  void start(std::string_view name, const char** attributes) override {
    const std::string_view local = xml_local_name(name);
    // Cells number their styles by the xf elements of cellXfs alone, so those found elsewhere must
    // not be counted.
    if (local == "cellXfs") in_cell_styles_ = true;
    if (local == "numFmt") {
      const char* code = xml_attribute(attributes, "formatCode");
      if (codes_.size() >= kMostStyles) fail(archive_, part_, "more than " + std::to_string(kMostStyles) + " number formats");
      if (code) codes_[number_of(xml_attribute(attributes, "numFmtId"))] = code;
    }
    if (local == "xf" && in_cell_styles_) {
      if (format_ids_.size() >= kMostStyles) fail(archive_, part_, "more than " + std::to_string(kMostStyles) + " cell styles");
      const char* id = xml_attribute(attributes, "numFmtId");
      // Every xf adds an entry, even one whose id is missing (0) or unreadable (-1), because the
      // position in this list is the style's index.
      format_ids_.push_back(id ? number_of(id) : 0);
    }
  }
  void end(std::string_view name) override {
    if (xml_local_name(name) == "cellXfs") in_cell_styles_ = false;
  }

  std::vector<NumberFormat> formats() const {
    std::vector<NumberFormat> formats;
    for (const int id : format_ids_) {
      const auto code = codes_.find(id);
      // A code given in the file wins over the built-in format of the same id. Looking it up only
      // now makes the order of the two lists in the part irrelevant.
      formats.push_back(code != codes_.end() ? excel_number_format(code->second) : excel_builtin_format(id));
    }
    return formats;
  }

 private:
  ZipArchive& archive_;
  const std::string& part_;
  std::map<int, std::string> codes_;
  std::vector<int> format_ids_;
  bool in_cell_styles_ = false;
};

class SharedStringsHandler : public XmlHandler {
 public:
  SharedStringsHandler(ZipArchive& archive, const std::string& part, HeldBytes& held)
      : archive_(archive), part_(part), held_(held) {}

  void start(std::string_view name, const char**) override {
    const std::string_view local = xml_local_name(name);
    if (local == "si") text_.clear();
    if (local == "rPh") ++phonetic_depth_;
    // Text inside rPh is a reading aid and not part of the string. The runs of rich text each have
    // their own t, and all add to text_ until the si ends.
    if (local == "t" && phonetic_depth_ == 0) in_text_ = true;
  }
  void end(std::string_view name) override {
    const std::string_view local = xml_local_name(name);
    if (local == "t") in_text_ = false;
    if (local == "rPh") --phonetic_depth_;
    if (local == "si") {
      if (found.size() >= kMostSharedStrings) {
        fail(archive_, part_, "more than " + std::to_string(kMostSharedStrings) + " shared strings");
      }
      // Counts the text and the eight-byte end offset stored with it, so even empty strings use up
      // the limit: "abc" takes 11 bytes.
      if (!held_.add(text_.size() + sizeof(std::uint64_t)))
        fail(archive_, part_, "shared string " + std::to_string(found.size()) + " " + held_.memory().over_limit());
      found.add(text_);
    }
  }
  void text(std::string_view chars) override {
    if (!in_text_) return;
    // Checked before appending, since a string can arrive in many pieces and must not grow past
    // the limit first.
    if (text_.size() + chars.size() > kMostStringBytes) {
      fail(archive_, part_, "a shared string longer than " + std::to_string(kMostStringBytes >> 20) + " MiB");
    }
    text_ += chars;
  }

  SharedStrings found;

 private:
  ZipArchive& archive_;
  const std::string& part_;
  HeldBytes& held_;
  std::string text_;
  int phonetic_depth_ = 0;
  bool in_text_ = false;
};

}  // namespace

std::vector<XlsxRelationship> read_xlsx_relationships(ZipArchive& archive, const std::string& part) {
  const std::string rels = relationships_part(part);
  if (!archive.has(rels)) return {};
  RelationshipsHandler handler(folder_of(part));
  parse_xml_part(archive, rels, handler);
  // A member of a local object is not moved by itself on return, so the move is written out to
  // avoid a copy.
  return std::move(handler.found);
}

std::vector<XlsxSheetEntry> read_xlsx_sheet_list(ZipArchive& archive, const std::string& workbook_part) {
  SheetListHandler handler;
  parse_xml_part(archive, workbook_part, handler);
  return std::move(handler.found);
}

std::vector<NumberFormat> read_xlsx_cell_formats(ZipArchive& archive, const std::string& styles_part) {
  StylesHandler handler(archive, styles_part);
  parse_xml_part(archive, styles_part, handler);
  return handler.formats();
}

void SharedStrings::add(std::string_view text) {
  bytes_ += text;
  // Only the ends are kept, as each string starts where the one before it ends. Adding "ab", ""
  // and "cde" gives the ends 2, 2 and 5.
  ends_.push_back(bytes_.size());
}

// The index must be below size(), which the caller checks. The view points into the shared buffer
// and holds until the next add.
std::string_view SharedStrings::at(std::size_t index) const {
  const std::uint64_t start = index == 0 ? 0 : ends_[index - 1];
  return std::string_view(bytes_).substr(start, ends_[index] - start);
}

SharedStrings read_xlsx_shared_strings(ZipArchive& archive, const std::string& part, HeldBytes& held) {
  SharedStringsHandler handler(archive, part, held);
  parse_xml_part(archive, part, handler);
  return std::move(handler.found);
}

}  // namespace kelvane
