// The OpenDocument namespaces the spreadsheet reader matches names in, as
// expat hands names on ("namespace|local").
#pragma once

#include <string>
#include <string_view>

namespace kelvane::ods {

inline constexpr std::string_view kTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
inline constexpr std::string_view kOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
inline constexpr std::string_view kText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
inline constexpr std::string_view kStyle = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
inline constexpr std::string_view kNumber = "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0";
inline constexpr std::string_view kCalcExt = "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";
inline constexpr std::string_view kLoExt = "urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0";

// True when `name` is `local` in namespace `space`.
inline bool is(std::string_view name, std::string_view space, std::string_view local) {
  return name.size() == space.size() + 1 + local.size() && name.starts_with(space) && name[space.size()] == '|' &&
         name.ends_with(local);
}

inline std::string qualified(std::string_view space, std::string_view local) {
  return std::string(space) + "|" + std::string(local);
}

}  // namespace kelvane::ods
