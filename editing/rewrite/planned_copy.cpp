// Applying a file's plan in one pass: the lines between edited lines are
// copied as byte runs (found by their offsets where the file is known to be
// the one planned), and each edited line is streamed with its items replaced,
// so no line is held whole, however long.
#include "file_plan.h"

#include <cstdint>
#include <functional>

namespace kelvane {

FileChangedError::FileChangedError(const std::filesystem::path& path)
    : FileError("parameter file \"" + path.string() + "\" changed while it was being rewritten; it is left unchanged",
                path) {}

namespace {

// Brings `in` to the start of `line`, the lines before it copied to `out`;
// false where the file has no such line.
using ReachLine = std::function<bool(std::int64_t line)>;

// Copies the file with the plan's edits, `reach` copying up to each edited
// line and, given 0, the rest of the file.
void copy_with_edits(LineReader& in, LineWriter& out, const FilePlan& plan, const charset& set,
                     const CodePage& code_page, const std::filesystem::path& path, const ReachLine& reach) {
  const ItemBytes item_bytes(set, code_page);
  // Every edited line lies in the file as the plan read it: lines that are
  // no longer there mean the file changed since.
  const NumberReaches no_reaches;
  for (const auto& [line, replacements] : plan.edits) {
    const auto gaps = plan.gap_edits.find(line);
    const auto found = plan.reaches.find(line);
    const NumberReaches& reaches = found == plan.reaches.end() ? no_reaches : found->second;
    if (!reach(line) ||
        !(gaps == plan.gap_edits.end()
              ? copy_edited_line(in, out, replacements, item_bytes, plan.encoding, reaches)
              : copy_laid_out_line(in, out, replacements, gaps->second, item_bytes, plan.encoding, reaches)))
      throw FileChangedError(path);
  }
  if (!reach(0)) throw FileChangedError(path);
  in.copy_rest(out);
}

}  // namespace

void write_planned_copy(LineReader& in, LineWriter& out, const FilePlan& plan,
                        const charset& set, const CodePage& code_page,
                        const std::filesystem::path& path) {
  std::int64_t lines_read = 0;
  copy_with_edits(in, out, plan, set, code_page, path, [&](std::int64_t line) {
    if (line == 0) return true;
    const std::int64_t before = line - 1 - lines_read;
    lines_read = line;
    return in.copy_lines(before, out) == before;
  });
}

void write_planned_copy_by_offsets(LineReader& in, LineWriter& out, const FilePlan& plan,
                                   const charset& set, const CodePage& code_page,
                                   const std::filesystem::path& path) {
  // Only where every line end is written as it stands are the bytes between
  // edits copied unread; the size is the one the plan was read at.
  if (out.writes_crlf() || !plan.read_from) {
    write_planned_copy(in, out, plan, set, code_page, path);
    return;
  }
  copy_with_edits(in, out, plan, set, code_page, path, [&](std::int64_t line) {
    if (line == 0) return in.copy_bytes_to(static_cast<std::uint64_t>(plan.read_from->size), out);
    const auto start = plan.line_starts.find(line);
    return start != plan.line_starts.end() && in.copy_bytes_to(start->second, out);
  });
}

}  // namespace kelvane
