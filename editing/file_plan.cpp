// Planning a file's rows in one read. The rows one by one would read the
// file once per row; this reads it once and follows what each row does to
// the lines it names. Two facts make that possible:
// - A rewrite keeps every byte but the items it replaces, line ends
//   included, and no new text holds a control character (such a row fails
//   before it is written): every rewrite finds the lines of the file as it
//   was, and on them the items as the rows before it left them.
// - A new text never joins the items beside it, since the item it replaces
//   was a maximal run with non-members (or the line's ends) on both sides. So
//   a line's items are its items as read, with some replaced by the items of
//   their new texts, and a later row's item number can be traced to an item
//   as read or to an item inside an earlier row's new text.
#include "file_plan.h"

#include <algorithm>
#include <set>
#include <utility>

#include "column_plan.h"
#include "control_text.h"
#include "encoding_guess.h"
#include "file_system.h"
#include "line_layout.h"
#include "line_state.h"
#include "line_update.h"
#include "parameter_path.h"
#include "posix_file.h"
#include "wide_text.h"

namespace kelvane {

namespace {

// Item `number` of `text`, which has it.
std::u16string_view item_of(std::u16string_view text, std::int64_t number, const charset& set) {
  const auto [begin, end] = item_bounds(text, number, set);
  return text.substr(begin, end - begin);
}

// Where a row's item number points on a line in `state`: item `item` as read
// (inner 0), or item `inner` of the new text that replaced item `item`.
struct Target {
  std::int64_t item = 0;
  std::int64_t inner = 0;
};

Target locate(const LineState& state, std::int64_t number) {
  std::int64_t shift = 0;  // items that the new texts so far add (or take away)
  for (const auto& [item, replacement] : state) {
    const std::int64_t first = item + shift;
    if (number < first) break;
    if (number < first + replacement.items) return {item, number - first + 1};
    shift += replacement.items - 1;
  }
  return {number - shift, 0};
}

void apply(LineState& state, Target target, std::u16string_view text, const charset& set) {
  Replacement& replacement = state[target.item];
  replacement.text = target.inner == 0
                         ? std::u16string(text)
                         // An item of a new text: a text from the table holds
                         // far fewer than 2^31 of them.
                         : *line_update(replacement.text, static_cast<std::int32_t>(target.inner),
                                        text, set);
  replacement.items = count_items(replacement.text, set);
}

// A whole number replaced: where it has an exponent, the exponent's item
// goes with it, so the new text's items take the place of both.
void apply_number(LineState& state, std::int64_t item, std::u16string_view text, const NumberReach& reach,
                  const charset& set) {
  state[item] = {std::u16string(text), count_items(text, set)};
  if (reach.exponent_gap > 0) state[item + 1] = {};
}

// The exponent's item as read belongs to the number it follows.
bool covered_by_number(const NumberReaches& reaches, std::int64_t item) {
  const auto before = reaches.find(item - 1);
  return before != reaches.end() && before->second.exponent_gap > 0;
}

std::int32_t line_of(const LineChange& row) { return std::max<std::int32_t>(row.line, 1); }

// Whether a later row names the same line as each row: only then does what
// a row leaves on its line matter to the rows after it.
std::vector<bool> lines_named_again(std::span<const LineChange> rows) {
  std::vector<bool> again(rows.size(), false);
  const auto by_line = [](const LineChange& a, const LineChange& b) { return line_of(a) < line_of(b); };
  if (std::is_sorted(rows.begin(), rows.end(), by_line)) {
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) again[i] = line_of(rows[i + 1]) == line_of(rows[i]);
    return again;
  }
  std::set<std::int32_t> seen;
  for (std::size_t i = rows.size(); i-- > 0;) again[i] = !seen.insert(line_of(rows[i])).second;
  return again;
}

// The items as read that rows may replace, by line. Assumes every row
// applies, as they do up to the first that fails; that row's item number
// is not needed, since the run stops there. A row whose text holds a
// control character fails whatever its item.
std::map<std::int64_t, std::set<std::int64_t>> wanted_items(std::span<const LineChange> rows,
                                                             const charset& set) {
  std::map<std::int64_t, std::set<std::int64_t>> wanted;
  std::map<std::int64_t, LineState> states;  // of the lines that later rows name again
  const std::vector<bool> again = lines_named_again(rows);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const LineChange& row = rows[i];
    if (row.item < 1 || control_character(row.text)) break;
    std::set<std::int64_t>& items = wanted[line_of(row)];
    const auto state = states.find(line_of(row));
    const Target target = state == states.end() ? Target{row.item, 0} : locate(state->second, row.item);
    if (target.inner == 0) items.insert(target.item);
    if (row.reach.any()) {
      if (target.inner != 0) break;  // the row fails: a number is replaced as read
      if (row.reach.exponent_gap > 0) items.insert(target.item + 1);
    }
    if (!again[i]) continue;
    LineState& line_state = states[line_of(row)];
    if (row.reach.any()) apply_number(line_state, target.item, row.text, row.reach, set);
    else apply(line_state, target, row.text, set);
  }
  return wanted;
}

// What one read tells of a line that rows name.
struct LineFacts {
  LineItems items;
  LineLayout layout;  // with --keep-columns only
  // For a line past the file's end: how many lines the file has.
  std::int64_t file_lines = -1;
  std::uint64_t start = 0;  // where the line starts in the file
};

class FactsReader {
 public:
  FactsReader(LineReader& in, const ItemBytes& item_bytes, bool layout)
      : in_(in), item_bytes_(item_bytes), layout_(layout) {}

  std::map<std::int64_t, LineFacts> read(
      const std::map<std::int64_t, std::set<std::int64_t>>& wanted) {
    std::map<std::int64_t, LineFacts> facts;
    for (const auto& [line, items] : wanted) {
      if (line_ + 1 < line) line_ += in_.skip_lines(line - 1 - line_);
      LineFacts& found = facts[line];
      if (line_ + 1 < line) {  // past the end every line is empty
        found.file_lines = line_;
        continue;
      }
      if (in_.at_end()) found.file_lines = line_;
      found.start = in_.offset();
      if (layout_) {
        found.layout = read_line_layout(in_, items, item_bytes_, FilePlan::kOldTextLimit);
        found.items = found.layout.items;
      } else {
        found.items = read_line_items(in_, items, item_bytes_, FilePlan::kOldTextLimit);
      }
      ++line_;
    }
    return facts;
  }

 private:
  LineReader& in_;
  const ItemBytes& item_bytes_;
  const bool layout_;
  std::int64_t line_ = 0;  // lines read
};

// Follows the rows in run order over the facts of one read.
class Simulation {
 public:
  Simulation(const std::map<std::int64_t, LineFacts>& facts, const charset& set,
             const TextEncoding& encoding, bool keep_columns)
      : facts_(facts), set_(set), encoding_(encoding), keep_columns_(keep_columns) {}

  FilePlan run(std::span<const LineChange> rows) {
    FilePlan plan;
    plan.encoding = encoding_;
    plan.rows.reserve(rows.size());
    for (const LineChange& row : rows) {
      PlannedRow& planned = plan.rows.emplace_back();
      planned.line = line_of(row);
      planned.item = row.item;
      if (stopped_) continue;  // kNotReached
      plan_row(row, planned);
      if (planned.outcome == RowOutcome::kApplied && plan.first_line == 0) plan.first_line = planned.line;
    }
    for (auto& [line, state] : states_) {
      const auto reaches = reaches_.find(line);
      for (auto& [item, replacement] : state)
        if (reaches == reaches_.end() || !covered_by_number(reaches->second, item))
          plan.edits[line][item] = std::move(replacement.text);
    }
    for (auto& [line, reaches] : reaches_)
      if (!reaches.empty()) plan.reaches[line] = reaches;
    for (const auto& [line, columns] : columns_)
      if (GapEdits edits = columns.edits(); !edits.empty()) plan.gap_edits[line] = std::move(edits);
    return plan;
  }

 private:
  void plan_row(const LineChange& row, PlannedRow& planned) {
    if (control_character(row.text)) {
      planned.outcome = RowOutcome::kControlText;
      stopped_ = true;
      return;
    }
    const auto facts = facts_.find(planned.line);
    Target target;
    bool found = row.item >= 1 && facts != facts_.end();
    if (found) {
      target = locate(states_[planned.line], row.item);
      found = target.inner != 0 || target.item <= facts->second.items.counted;
      if (found && row.reach.any()) found = number_found(facts->second, target, row.reach, states_[planned.line]);
    }
    if (!found) {
      if (facts != facts_.end()) planned.file_lines = facts->second.file_lines;
      planned.outcome = RowOutcome::kMissingItem;
      stopped_ = true;
      return;
    }
    set_old_text(facts->second, target, planned);
    if (keep_columns_) {
      if (!place(facts->second, target, row, planned)) return;
    } else if (row.reach.any()) {
      apply_number(states_[planned.line], target.item, row.text, row.reach, set_);
      planned.written_text = row.text;
    } else {
      apply(states_[planned.line], target, row.text, set_);
      planned.written_text = row.text;
    }
    if (row.reach.any()) reaches_[planned.line][target.item] = row.reach;
    encoding_.encode(row.text, planned.text_substituted);
    planned.outcome = RowOutcome::kApplied;
  }

  // A number is replaced as read, its exponent's item with it.
  static bool number_found(const LineFacts& facts, Target target, const NumberReach& reach,
                           const LineState& state) {
    if (target.inner != 0) return false;
    return reach.exponent_gap == 0 ||
           (target.item + 1 <= facts.items.counted && state.find(target.item + 1) == state.end());
  }

  // The row's text in its columns; false when it does not fit.
  bool place(const LineFacts& facts, Target target, const LineChange& row, PlannedRow& planned) {
    ColumnLine& columns = columns_.try_emplace(planned.line, facts.layout).first->second;
    ColumnLine::Placement placement =
        row.reach.any() ? columns.place_number(states_[planned.line], target.item, row.reach, row.text, set_)
                        : columns.place(states_[planned.line], target.item, target.inner, row.text, set_);
    if (!placement.fit.fits) {
      planned.old_text.clear();
      planned.old_text_cut = false;
      planned.before_run_text.clear();
      planned.before_run_text_cut = false;
      planned.outcome = RowOutcome::kNoRoom;
      planned.room = placement.fit.room;
      stopped_ = true;
      return false;
    }
    planned.written_text = std::move(placement.written);
    return true;
  }

  void set_old_text(const LineFacts& facts, Target target, PlannedRow& planned) const {
    // The first row to reach an item as read found it there, so its excerpt is held.
    const ItemExcerpt& excerpt = facts.items.excerpts.at(target.item);
    planned.before_run_text = encoding_.decode(excerpt.bytes);
    planned.before_run_text_cut = excerpt.cut;
    if (target.inner == 0) {
      planned.old_text = planned.before_run_text;
      planned.old_text_cut = excerpt.cut;
      return;
    }
    const std::u16string_view old_text =
        item_of(states_.at(planned.line).at(target.item).text, target.inner, set_);
    planned.old_text = old_text.substr(0, FilePlan::kOldTextLimit);
    planned.old_text_cut = old_text.size() > FilePlan::kOldTextLimit;
  }

  const std::map<std::int64_t, LineFacts>& facts_;
  const charset& set_;
  const TextEncoding encoding_;
  const bool keep_columns_;
  std::map<std::int64_t, LineState> states_;
  std::map<std::int64_t, ColumnLine> columns_;
  std::map<std::int64_t, NumberReaches> reaches_;
  bool stopped_ = false;
};

bool same_time(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Frees the text's memory; clear() alone keeps it.
void release(std::u16string& text) { std::u16string().swap(text); }

}  // namespace

bool FileStamp::operator==(const FileStamp& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         same_time(modified, other.modified) && same_time(changed, other.changed);
}

FileStamp stamp_of(const struct stat& status) {
  return {status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

void FilePlan::keep_for_rewrite() {
  for (PlannedRow& row : rows) {
    release(row.old_text);
    release(row.before_run_text);
    release(row.written_text);
  }
}

std::optional<std::size_t> FilePlan::failed_row() const {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].outcome == RowOutcome::kMissingItem || rows[i].outcome == RowOutcome::kNoRoom ||
        rows[i].outcome == RowOutcome::kControlText)
      return i;
  return std::nullopt;
}

FilePlan plan_file(LineReader& in, std::span<const LineChange> rows, const charset& set,
                   const CodePage& code_page, const RewriteOptions& options) {
  refuse_wide_text(in);
  const bool non_ascii = std::any_of(rows.begin(), rows.end(), [](const LineChange& row) {
    return holds_non_ascii(row.text);
  });
  const TextEncoding encoding = choose_encoding(options.encoding, non_ascii, in, code_page);
  const ItemBytes item_bytes(set, code_page);
  const auto facts =
      FactsReader(in, item_bytes, options.keep_columns).read(wanted_items(rows, set));
  FilePlan plan = Simulation(facts, set, encoding, options.keep_columns).run(rows);
  for (const auto& [line, replacements] : plan.edits) plan.line_starts[line] = facts.at(line).start;
  plan.line_ends_change = options.line_ends == LineEndChoice::kCrLf && in.crlf_changes_line_ends();
  return plan;
}

FilePlan plan_file(FileSystem& files, std::string_view fn, std::span<const LineChange> rows, const charset& set,
                   const CodePage& code_page, const RewriteOptions& options) {
  const std::filesystem::path path = parameter_file_path(fn);
  const std::string what = "parameter file";
  struct stat status {};
  std::unique_ptr<ReadableFile> file = open_for_reading(files, path, what, status);
  // Before the first byte is read: a write while the plan reads moves the
  // file's change time past the stamp.
  const FileStamp stamp = stamp_of(status);
  // A small file needs no buffer of a megabyte (a run plans hundreds of them).
  const std::size_t buffer = std::clamp<std::uint64_t>(static_cast<std::uint64_t>(stamp.size) + 1, 4096,
                                                       LineReader::kDefaultBufferSize);
  LineReader in(std::move(file), path, what, buffer);
  FilePlan plan = plan_file(in, rows, set, code_page, options);
  plan.read_from = stamp;
  return plan;
}

}  // namespace kelvane
