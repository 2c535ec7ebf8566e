// Building character sets from the characters they hold.
#include "charset.h"

namespace kelvane {

charset make_charset(std::string_view members) {
  charset set;
  for (const char c : members) set.set(static_cast<unsigned char>(c));
  return set;
}

}  // namespace kelvane
