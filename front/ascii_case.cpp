// Upper-casing by hand: toupper() would follow the locale, and a Turkish "i"
// must not stop "cl=" from being read as "CL=".
#include "ascii_case.h"

namespace kelvane {

std::string ascii_upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

bool starts_with_any_case(std::string_view text, std::string_view upper_prefix) {
  return text.size() >= upper_prefix.size() && ascii_upper(text.substr(0, upper_prefix.size())) == upper_prefix;
}

}  // namespace kelvane
