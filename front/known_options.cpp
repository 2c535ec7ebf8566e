// The list of "-" options. A new option is one line here and one in the run
// options' reader (or the program's entry, for those it handles itself).
// -C and --directory are not here: they are taken out of the arguments
// before these are read (working_folder.h).
#include "known_options.h"

#include <algorithm>

namespace kelvane {
namespace {

constexpr KnownOption kOptions[] = {
    {"--no-window", false}, {"-h", false},
    {"--help", false},      {"--version", false},      {"-n", false},          {"--dry-run", false},
    {"--restore", false},   {"--backup", true},        {"--report", true},     {"--crlf", false},
    {"--encoding", true},   {"--keep-columns", false}, {"--capture", true},    {"--run", true},
    {"--from", true},       {"--manifest", true},      {"--verify", false},    {"--follow-symlinks", false},
    {"--in-database-folder", false}, {"--rebuild", false},
};

}  // namespace

std::span<const KnownOption> known_options() { return kOptions; }

std::optional<KnownOption> find_known_option(std::string_view name) {
  const auto* found = std::find_if(std::begin(kOptions), std::end(kOptions),
                                   [name](const KnownOption& option) { return option.name == name; });
  if (found == std::end(kOptions)) return std::nullopt;
  return *found;
}

}  // namespace kelvane
