// Refusing names too long for any file.
#include "fname_length.h"

#include "database_errors.h"
#include "shortened_text.h"

namespace kelvane {
namespace {

// Measures a name in bytes without asking the file system: first the whole name, then its longest
// part between slashes or backslashes.
std::size_t longest_part(const std::string& fname) {
  std::size_t longest = 0;
  std::size_t start = 0;
  // Goes one step past the last byte, so that the end closes the last part as a separator would:
  // "ab/cde" gives 2 at index 2 and 3 at index 6.
  for (std::size_t at = 0; at <= fname.size(); ++at) {
    if (at < fname.size() && fname[at] != '/' && fname[at] != '\\') continue;
    longest = std::max(longest, at - start);
    start = at + 1;
  }
  return longest;
}

}  // namespace

void check_fname_length(const std::string& fname, const std::string& where) {
  const auto refuse = [&](const std::string& why) {
    throw DatabaseError(where + ": fname \"" +
                        shortened_in_middle(fname) + "\" " + why + "; no file can have such a name");
  };
  // A name of exactly 4095 bytes passes. As refuse throws, only the first limit broken is
  // reported.
  if (fname.size() > kLongestPath)
    refuse("is " + std::to_string(fname.size()) + " bytes long, longer than the " + std::to_string(kLongestPath) +
           " a path may have");
  if (const std::size_t part = longest_part(fname); part > kLongestName)
    refuse("has a part of " + std::to_string(part) + " bytes, longer than the " + std::to_string(kLongestName) +
           " a name in a folder may have");
}

}  // namespace kelvane
