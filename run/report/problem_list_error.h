// An error that reports several problems, one a line: its message keeps its
// line breaks, which the error report would otherwise write out.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelvane {

class ProblemListError : public std::runtime_error {
 public:
  // The first kShownProblems problems are listed, then how many more.
  static constexpr std::size_t kShownProblems = 20;

  // `one`: the message for one problem, which follows it on the same line;
  // `many`: the heading above several, after their count.
  ProblemListError(const std::string& one, const std::string& many,
                   std::vector<std::string> problems);

  const std::vector<std::string>& problems() const { return problems_; }
  // The message's lines; each holds what the problems hold, so the report
  // still writes out control characters within a line.
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> problems_;
  std::vector<std::string> lines_;
};

}  // namespace kelvane
