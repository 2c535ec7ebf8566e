// The message of an error with several problems.
#include "problem_list_error.h"

#include <algorithm>

namespace kelvane {
namespace {

// With 23 problems this gives 22 lines: the heading with the count 23, the first 20 problems, then
// "and 3 more". With exactly 20 there is no closing line.
std::vector<std::string> message_lines(const std::string& one, const std::string& many,
                                       const std::vector<std::string>& problems) {
  if (problems.size() == 1) return {one + problems.front()};
  std::vector<std::string> lines{std::to_string(problems.size()) + " " + many};
  const std::size_t shown = std::min(problems.size(), ProblemList::kShownProblems);
  lines.insert(lines.end(), problems.begin(), problems.begin() + static_cast<std::ptrdiff_t>(shown));
  if (problems.size() > shown) lines.push_back("and " + std::to_string(problems.size() - shown) + " more");
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  // The break goes before a line, so the text never ends in one.
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

}  // namespace

// The lines are built from the member, as the parameter is already moved from; problems_ must stay
// declared before lines_.
ProblemList::ProblemList(const std::string& one, const std::string& many, std::vector<std::string> problems)
    : problems_(std::move(problems)), lines_(message_lines(one, many, problems_)) {}

std::string ProblemList::message() const { return joined(lines_); }

}  // namespace kelvane
