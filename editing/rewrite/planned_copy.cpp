// Applying a file's plan in one pass: the lines between edited lines are
// copied as byte runs, and each edited line is streamed with its items
// replaced, so no line is held whole, however long.
#include "file_plan.h"

namespace kelvane {

FileChangedError::FileChangedError(const std::filesystem::path& path)
    : FileError("parameter file \"" + path.string() + "\" changed while it was being rewritten; it is left unchanged",
                path) {}

void write_planned_copy(LineReader& in, LineWriter& out, const FilePlan& plan,
                        const charset& set, const CodePage& code_page,
                        const std::filesystem::path& path) {
  const ItemBytes item_bytes(set, code_page);
  // Every edited line lies in the file as the plan read it: lines that are
  // no longer there mean the file changed since.
  std::int64_t lines_read = 0;
  const NumberReaches no_reaches;
  for (const auto& [line, replacements] : plan.edits) {
    const std::int64_t before = line - 1 - lines_read;
    const auto gaps = plan.gap_edits.find(line);
    const auto found = plan.reaches.find(line);
    const NumberReaches& reaches = found == plan.reaches.end() ? no_reaches : found->second;
    if (in.copy_lines(before, out) != before ||
        !(gaps == plan.gap_edits.end()
              ? copy_edited_line(in, out, replacements, item_bytes, plan.encoding, reaches)
              : copy_laid_out_line(in, out, replacements, gaps->second, item_bytes, plan.encoding, reaches)))
      throw FileChangedError(path);
    lines_read = line;
  }
  in.copy_rest(out);
}

}  // namespace kelvane
