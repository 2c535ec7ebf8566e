// Writing out the bytes of a name that is not UTF-8, and reading them back.
#include "name_bytes.h"

namespace kelvane {
namespace {

// Turns names into escaped text and back, and keeps them in JSON objects. The put functions store
// the name as given and add a "_bytes" twin when it is not UTF-8; the matching read functions
// prefer the twin and fall back to the plain text. Both directions must agree on the escape form,
// "%" and two uppercase digits, since the reader takes every "%" as the start of one.
constexpr char kHexDigits[] = "0123456789ABCDEF";

bool in(unsigned char byte, unsigned char low, unsigned char high) { return byte >= low && byte <= high; }

// The length of the well-formed UTF-8 character at `at`, or 0: no overlong
// forms, no surrogates, nothing past U+10FFFF.
std::size_t character_length(std::string_view text, std::size_t at) {
  // Reads with no bounds check, so `at` must be below the size, and `left` must be compared before
  // any later byte is read.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const std::size_t left = text.size() - at;
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (in(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (in(lead, 0xE0, 0xEF)) {
    length = 3;
    // The second byte's range narrows for four leads: after 0xED it ends at 0x9F, so ED A0 80, a
    // surrogate, gives 0.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (in(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // In "caf\xE9.par" the lead E9 asks for three bytes, but "." (0x2E) is below 0x80, so the result
  // is 0 and E9 alone is escaped.
  if (left < length || !in(byte(1), low, high)) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (!in(byte(i), 0x80, 0xBF)) return 0;
  return length;
}

int hex_value(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

// Every byte that is not part of a UTF-8 character, and every "%", written
// out; `utf8` false where some byte was not.
std::string escaped_bytes(std::string_view name, bool& utf8) {
  std::string escaped;
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = character_length(name, at);
    // A "%" is escaped too, or a name holding "%41" would be read back as "A". It has length 1, so
    // it leaves `utf8` true.
    if (length == 0 || name[at] == '%') {
      const auto byte = static_cast<unsigned char>(name[at]);
      escaped += '%';
      escaped += kHexDigits[byte >> 4];
      escaped += kHexDigits[byte & 0xF];
      utf8 = utf8 && length != 0;
      ++at;
      continue;
    }
    escaped.append(name.substr(at, length));
    at += length;
  }
  return escaped;
}

}  // namespace

std::optional<std::string> escaped_name_bytes(std::string_view name) {
  bool utf8 = true;
  std::string escaped = escaped_bytes(name, utf8);
  if (utf8) return std::nullopt;
  return escaped;
}

std::optional<std::string> name_from_escaped_bytes(std::string_view escaped) {
  std::string name;
  for (std::size_t at = 0; at < escaped.size(); ++at) {
    if (escaped[at] != '%') {
      name += escaped[at];
      continue;
    }
    // Both digits must be there: "%E" has size 2, and 0 + 2 >= 2 refuses it.
    if (at + 2 >= escaped.size()) return std::nullopt;
    const int high = hex_value(escaped[at + 1]);
    const int low = hex_value(escaped[at + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    name += static_cast<char>(high * 16 + low);
    at += 2;
  }
  return name;
}

void put_name(nlohmann::json& object, const std::string& key, const std::string& name) {
  // The raw bytes go in as they are, so dumping the object with the library's default strict
  // handler throws when they are not UTF-8.
  object[key] = name;
  if (std::optional<std::string> bytes = escaped_name_bytes(name)) object[key + "_bytes"] = std::move(*bytes);
}

std::string name_at(const nlohmann::json& object, const std::string& key) {
  const auto bytes = object.find(key + "_bytes");
  if (bytes != object.end() && bytes->is_string())
    if (std::optional<std::string> name = name_from_escaped_bytes(bytes->get_ref<const std::string&>())) return *name;
  return object.at(key).get<std::string>();
}

void put_names(nlohmann::json& object, const std::string& key, const std::vector<std::string>& names) {
  object[key] = names;
  nlohmann::json escaped = nlohmann::json::array();
  bool any = false;
  for (const std::string& name : names) {
    bool utf8 = true;
    // UTF-8 names are escaped here as well, "50%" as "50%25", because the two lists are paired by
    // index.
    escaped.push_back(escaped_bytes(name, utf8));
    any = any || !utf8;
  }
  if (any) object[key + "_bytes"] = std::move(escaped);
}

std::vector<std::string> names_at(const nlohmann::json& object, const std::string& key) {
  std::vector<std::string> names = object.at(key).get<std::vector<std::string>>();
  const auto bytes = object.find(key + "_bytes");
  // Lists of different lengths cannot be paired, so the plain names are returned.
  if (bytes == object.end() || !bytes->is_array() || bytes->size() != names.size()) return names;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const nlohmann::json& each = (*bytes)[i];
    if (!each.is_string()) return names;
    // A malformed entry leaves the plain text for that name only.
    if (std::optional<std::string> name = name_from_escaped_bytes(each.get_ref<const std::string&>()))
      names[i] = std::move(*name);
  }
  return names;
}

}  // namespace kelvane
