// The part of an error that reports several problems, one a line: its
// message keeps its line breaks, which the error report would otherwise
// write out. An error of any kind that lists problems has it as a second
// base, and the report asks for it whatever the kind.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kelvane {

class ProblemList {
 public:
  // The first kShownProblems problems are listed, then how many more.
  static constexpr std::size_t kShownProblems = 20;

  // `one`: the message for one problem, which follows it on the same line;
  // `many`: the heading above several, after their count.
  ProblemList(const std::string& one, const std::string& many, std::vector<std::string> problems);

  const std::vector<std::string>& problems() const { return problems_; }
  // The message's lines; each holds what the problems hold, so the report
  // still writes out control characters within a line.
  const std::vector<std::string>& lines() const { return lines_; }
  // The lines as one message.
  std::string message() const;

 private:
  std::vector<std::string> problems_;
  std::vector<std::string> lines_;
};

}  // namespace kelvane
