// Working out the computed rows of each file. The pristine line gives the
// base and the notation; the line as the run finds it (the file with the
// table's earlier rows applied) gives what the text replaces. Both must hold
// the same items, since the row's item is counted in the pristine line.
#include "computed_rows.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "computed_value.h"
#include "file_errors.h"
#include "file_system.h"
#include "item_stream.h"
#include "line_reader.h"
#include "number_in_line.h"
#include "parameter_path.h"
#include "printable_text.h"
#include "trimmed_text.h"

namespace kelvane {
namespace {

// Longer lines are cut in messages.
constexpr std::size_t kShownLine = 80;

std::int64_t line_of(const ChangeRow& row) { return std::max<std::int32_t>(row.line, 1); }

// A value as messages show it: all its digits, or in 15 with an exponent
// where those would be many.
std::string short_number(double value) {
  constexpr std::size_t kLongest = 20;
  std::string text = fewest_digits(value);
  if (text.size() <= kLongest) return text;
  std::string unused;
  return apply_printf_conversion(*read_printf_conversion("%.15g", unused), value);
}

// The cut is made before escaping, so the limit counts the line's own bytes and the shown text can
// be longer. A line of 80 bytes is shown whole, one of 81 ends in "...".
std::string shown_line(std::string_view line) {
  const bool cut = line.size() > kShownLine;
  return "\"" + escape_control_bytes(line.substr(0, kShownLine)) + (cut ? "...\"" : "\"");
}

// A row as a message names it among others: "mul cn", "add 0.05", "\"7.5\"".
std::string described(const ChangeRow& row) {
  if (!row.computed().computed) return "\"" + row.cntnt + "\"";
  std::string op(trimmed(row.computed().op));
  std::transform(op.begin(), op.end(), op.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
  const std::string_view param = trimmed(row.computed().param);
  return (op.empty() ? "set" : op) + " " + std::string(param.empty() ? trimmed(row.cntnt) : param);
}

// The lines `wanted` of a file; lines past its end are empty.
std::map<std::int64_t, std::string> read_lines(FileSystem& files, const std::filesystem::path& path,
                                               const std::set<std::int64_t>& wanted) {
  const std::string what = "parameter file";
  LineReader in(open_for_reading(files, path, what), path, what);
  std::map<std::int64_t, std::string> lines;
  std::int64_t read = 0;
  for (const std::int64_t line : wanted) {
    for (; read + 1 < line; ++read) skip_line(in);
    lines[line] = in.read_line();
    read = line;
  }
  return lines;
}

// The file that holds a file's pristine numbers, and its name for people.
struct Pristine {
  std::filesystem::path path;
  std::string label;
  bool made_by_run = false;  // in place, the file itself: the run keeps a copy before changing it
};

bool exists(FileSystem& files, const std::filesystem::path& path) {
  struct stat status {};
  return files.link_status(path, status) == 0;
}

// Whether the two files hold the same bytes; false where either cannot be read.
bool same_bytes(FileSystem& files, const std::filesystem::path& one, const std::filesystem::path& other) {
  std::unique_ptr<ReadableFile> a;
  std::unique_ptr<ReadableFile> b;
  if (files.open_for_reading(one, a) != 0 || files.open_for_reading(other, b) != 0) return false;
  constexpr std::size_t kChunk = 1 << 16;
  std::string from_a(kChunk, '\0');
  std::string from_b(kChunk, '\0');
  for (;;) {
    std::size_t got_a = 0;
    std::size_t got_b = 0;
    if (a->read(from_a.data(), kChunk, got_a) != 0 || b->read(from_b.data(), kChunk, got_b) != 0) return false;
    // Regular files give whole chunks until their end.
    if (got_a != got_b || from_a.compare(0, got_a, from_b, 0, got_b) != 0) return false;
    if (got_a == 0) return true;
  }
}

// In place, the pristine copy once a computed run has made it; before, the
// file itself, unless a .bak says it may hold numbers an earlier computed
// run wrote (an earlier version kept its base there, which a later run with
// --backup=each or an applied capture replaced): then `problem` says how to
// go on, as no run can tell which of the two holds the numbers to start from.
Pristine pristine_of(const std::string& fname, const ComputedSettings& settings, std::string& problem) {
  if (!settings.template_folder.empty()) {
    const std::filesystem::path path = std::filesystem::path(settings.template_folder) / parameter_file_path(fname);
    return {path, path.string(), false};
  }
  FileSystem& files = *settings.files;
  const std::filesystem::path kept = pristine_file_path(fname);
  if (exists(files, kept)) return {kept, fname + ".pristine", false};
  const std::filesystem::path file = parameter_file_path(fname);
  const std::filesystem::path backup = backup_file_path(fname);
  if (exists(files, backup) && !same_bytes(files, backup, file)) {
    const std::string name = escape_control_bytes(fname);
    problem = "there is no " + name + ".pristine, the copy computed rows read their base from, and " + name +
              ".bak differs from " + name + ": say which holds the numbers to start from, \"cp -p " + name + " " +
              name + ".pristine\" (the file as it is now) or \"cp -p " + name + ".bak " + name +
              ".pristine\" (where the file holds numbers an earlier computed run wrote), then run again";
  }
  return {file, fname, true};
}

// A conversion of at most `columns` columns for `value`: fixed with the
// most decimals that fit (with its point kept where none are left), else
// with an exponent; empty where none fits.
std::string format_within(double value, std::size_t columns, std::string& written) {
  const int width = static_cast<int>(std::min<std::size_t>(columns, kLargestFormatField));
  const auto fits = [&](const std::string& format) {
    std::string unused;
    written = apply_printf_conversion(*read_printf_conversion(format, unused), value);
    return written.size() <= columns;
  };
  const std::string whole = fewest_digits(std::trunc(value));
  for (int decimals = width - static_cast<int>(whole.size()) - 1; decimals >= 0; --decimals) {
    std::string format =
        "%" + std::string(decimals == 0 ? "#" : "") + std::to_string(width) + "." + std::to_string(decimals) + "f";
    if (fits(format)) return format;
  }
  for (int decimals = width - 6; decimals >= 0; --decimals) {
    std::string format = "%" + std::to_string(width) + "." + std::to_string(decimals) + "E";
    if (fits(format)) return format;
  }
  return {};
}

class FileResolver {
 public:
  FileResolver(FileRows& file, const ComputedSettings& settings) : file_(file), settings_(settings) {}

  void run() {
    bool any = false;
    // check_columns() stands before `any` so that it runs for every row; the other way round, the
    // rows after the first computed one would go unchecked.
    for (ChangeRow& row : file_.rows) any = check_columns(row) || any;
    if (!any || !file_.problem.empty()) return;
    for (std::size_t i = 0; i < file_.rows.size(); ++i)
      by_item_[{line_of(file_.rows[i]), file_.rows[i].item}].push_back(i);
    // Needs the complete index, and comes before the reading so that these problems are set even
    // if a file cannot be read.
    mark_rows_naming_one_item();
    if (!read_files()) return;
    // Table order, because each row is worked out on the line as the rows before it leave it.
    for (std::size_t i = 0; i < file_.rows.size(); ++i) step(i);
  }

 private:
  // The columns of a row, computed or not; whether it is computed.
  bool check_columns(ChangeRow& row) {
    if (!row.computed().has_columns()) return false;
    ComputedRow& computed = row.computed_to_set();
    const std::optional<ComputeOp> op = read_compute_op(computed.op);
    computed.computed = is_computed_row(row);
    if (!op) {
      computed.problem = "op \"" + computed.op + "\" is not set, mul or add";
    } else if (!trimmed(computed.param).empty() && !row.cntnt.empty()) {
      computed.problem = "a row with a param (" + std::string(trimmed(computed.param)) +
                         ") leaves cntnt empty, but it holds \"" + row.cntnt + "\"";
    } else if (!trimmed(computed.format).empty() && !computed.computed) {
      computed.problem = "format \"" + computed.format + "\" is for computed rows (op mul or add, or a param); "
                         "this row's cntnt is written as it is";
    } else if (std::string why; !trimmed(computed.format).empty() && !read_printf_conversion(computed.format, why)) {
      computed.problem = "format \"" + computed.format + "\" " + why;
    }
    return computed.computed;
  }

  // Each computed row reads the same pristine number: only the last of
  // several rows on one item would count.
  void mark_rows_naming_one_item() {
    for (const auto& [where, rows] : by_item_) {
      if (rows.size() < 2) continue;
      if (std::none_of(rows.begin(), rows.end(), [&](std::size_t i) { return file_.rows[i].computed().computed; }))
        continue;
      std::string named;
      for (const std::size_t i : rows) named += (named.empty() ? "" : ", ") + described(file_.rows[i]);
      for (const std::size_t i : rows)
        file_.rows[i].computed_to_set().problem = "this item is named by " + std::to_string(rows.size()) + " rows (" + named +
                                         "); a computed row reads the pristine number, so only the last would count";
    }
  }

  // False where the file itself cannot be read: the plan says why.
  bool read_files() {
    std::set<std::int64_t> wanted;
    for (const ChangeRow& row : file_.rows)
      if (row.computed().computed) wanted.insert(line_of(row));
    std::string unsure;
    const Pristine pristine = pristine_of(file_.fname, settings_, unsure);
    pristine_label_ = pristine.label;
    if (!unsure.empty()) mark_unsure_base(unsure);
    file_.makes_pristine = pristine.made_by_run;
    const bool in_place = settings_.template_folder.empty();
    try {
      if (in_place) original_ = read_lines(*settings_.files, parameter_file_path(file_.fname), wanted);
    } catch (const FileIoError&) {
      return false;
    }
    try {
      pristine_ = in_place && pristine.path == parameter_file_path(file_.fname) ? original_
                                                                                 : read_lines(*settings_.files, pristine.path, wanted);
    } catch (const FileIoError& error) {
      for (ChangeRow& row : file_.rows)
        if (row.computed().computed) row.computed_to_set().problem = "cannot read the base: " + std::string(error.what());
      return false;
    }
    // Under --from the run folder is built from the template: that is the file the run finds.
    if (!in_place) original_ = pristine_;
    current_ = original_;
    return true;
  }

  // The whole story once, with the file's first computed row.
  void mark_unsure_base(const std::string& problem) {
    const ChangeRow* first = nullptr;
    for (ChangeRow& row : file_.rows) {
      if (!row.computed().computed || !row.computed().problem.empty()) continue;
      row.computed_to_set().problem = first ? "no base to start from: see line " + std::to_string(line_of(*first)) +
                                         " item " + std::to_string(first->item)
                                   : problem;
      if (!first) first = &row;
    }
  }

  void step(std::size_t index) {
    ChangeRow& row = file_.rows[index];
    const auto line = current_.find(line_of(row));
    if (line == current_.end()) return;  // a line no computed row names
    if (!row.computed().computed) {
      const std::vector<ByteSpan> items = items_of(line->second);
      if (row.item >= 1 && row.item <= static_cast<std::int64_t>(items.size()))
        line->second = replaced(line->second, items[static_cast<std::size_t>(row.item - 1)], row.cntnt);
      return;
    }
    resolve(index, line->second);
  }

  void resolve(std::size_t index, std::string& now_line);
  std::optional<double> value_of(ChangeRow& row, ComputeInput& input);
  void fail(ChangeRow& row, std::string_view now_line, const NumberAt& now, std::string problem);
  std::string shape_problem(const ChangeRow& row, std::string_view now_line, const std::vector<ByteSpan>& now_items,
                            const NumberAt& now, std::string_view old_line, const std::vector<ByteSpan>& old_items);
  void check_later_rows(std::size_t index, const NumberAt& pristine, std::string_view pristine_line,
                        const std::string& text, const NumberAt& now);
  ComputedText fitted_text(ComputeInput& input) const;
  void note_before_run(ChangeRow& row) const;

  FileRows& file_;
  const ComputedSettings& settings_;
  // Row indexes by line, then item. check_later_rows() relies on this order to find all rows of
  // one line with two bounds. The indexes hold only while no row is added to or removed from the
  // file.
  std::map<std::pair<std::int64_t, std::int32_t>, std::vector<std::size_t>> by_item_;
  std::string pristine_label_;
  std::map<std::int64_t, std::string> pristine_;
  std::map<std::int64_t, std::string> original_;  // the file as the run begins
  std::map<std::int64_t, std::string> current_;   // with the rows so far applied
};

void FileResolver::fail(ChangeRow& row, std::string_view now_line, const NumberAt& now, std::string problem) {
  if (row.computed().problem.empty()) row.computed_to_set().problem = std::move(problem);
  // The plan then leaves the item as it is, so the later rows are checked as they would run.
  row.cntnt = std::string(text_of(now_line, now.item));
}

std::string FileResolver::shape_problem(const ChangeRow& row, std::string_view now_line,
                                        const std::vector<ByteSpan>& now_items, const NumberAt& now,
                                        std::string_view old_line, const std::vector<ByteSpan>& old_items) {
  const std::optional<NumberAt> old = number_at(old_line, old_items, row.item);
  const bool same_shape = old && old_items.size() == now_items.size() &&
                          (old->reach.exponent_gap > 0) == (now.reach.exponent_gap > 0);
  const bool exponent = is_exponent_item(old_line, old_items, row.item);
  if (same_shape && !exponent) return {};
  const std::string where = "line " + std::to_string(line_of(row));
  if (!old) return where + " of " + pristine_label_ + " has no item " + std::to_string(row.item) + ": " + shown_line(old_line);
  if (exponent) {
    const NumberAt mantissa = *number_at(old_line, old_items, row.item - 1);
    return "item " + std::to_string(row.item) + " of " + where + " is the exponent of " +
           std::string(text_of(old_line, mantissa.whole)) + "; name the number's first item";
  }
  return where + " is " + shown_line(old_line) + " in " + pristine_label_ + " but " + shown_line(now_line) +
         " where this row applies: the item is counted in the pristine line, and the two differ (an earlier row "
         "that writes several values or none, or a pristine copy of another file?)";
}

std::optional<double> FileResolver::value_of(ChangeRow& row, ComputeInput& input) {
  const std::string param(trimmed(row.computed().param));
  if (!param.empty()) {
    const ParameterValue* found = settings_.values ? settings_.values->use(param) : nullptr;
    if (found == nullptr) {
      row.computed_to_set().problem = "param " + param + " has no value (" +
                             (settings_.values ? settings_.values->sources() : "no --values or --value given") + ")";
      return std::nullopt;
    }
    input.value_name = input.op == ComputeOp::kSet ? param : short_number(found->value);
    return found->value;
  }
  const ValueReading reading = read_value(row.cntnt);
  if (!reading.value) {
    row.computed_to_set().problem = "cntnt \"" + row.cntnt + "\" of a " + described(row).substr(0, 3) + " row " + reading.problem;
    return std::nullopt;
  }
  input.value_name = std::string(trimmed(row.cntnt));
  return reading.value;
}

ComputedText FileResolver::fitted_text(ComputeInput& input) const {
  ComputedText out = compute_text(input);
  if (!settings_.keep_columns || input.format != nullptr || !out.problem.empty()) return out;
  // The blanks before the number may be another field's (a name in A10):
  // a value without a format stays within the columns of the pristine text,
  // whatever earlier runs wrote there, so the same values give the same bytes.
  const std::size_t columns = input.pristine_text.size();
  if (out.text.size() <= columns) return out;
  out.problem = "\"" + out.text + "\" needs " + std::to_string(out.text.size()) + " columns, the pristine text \"" +
                std::string(input.pristine_text) + "\" has " + std::to_string(columns) +
                ": with --keep-columns a value without a format stays within the pristine text's columns, since "
                "the blanks before it may belong to another field; ";
  std::string written;
  const std::string format = format_within(out.value, columns, written);
  out.problem += format.empty() ? "no format writes it in " + std::to_string(columns) + " columns"
                                : "give a format, " + format + " writes " + written;
  return out;
}

void FileResolver::check_later_rows(std::size_t index, const NumberAt& pristine, std::string_view pristine_line,
                                    const std::string& text, const NumberAt& now) {
  const ChangeRow& row = file_.rows[index];
  const std::size_t had = now.reach.exponent_gap > 0 ? 2 : 1;
  const std::size_t has = items_of(text).size();
  const auto line_begin = by_item_.lower_bound({line_of(row), INT32_MIN});
  const auto line_end = by_item_.upper_bound({line_of(row), INT32_MAX});
  for (auto entry = line_begin; entry != line_end; ++entry) {
    const auto& [where, rows] = *entry;
    for (const std::size_t later : rows) {
      ChangeRow& other = file_.rows[later];
      if (later <= index || other.computed().problem.size()) continue;
      if (pristine.reach.exponent_gap > 0 && other.item == row.item + 1) {
        other.computed_to_set().problem = "item " + std::to_string(other.item) + " of line " + std::to_string(where.first) +
                                 " is the exponent of " + std::string(text_of(pristine_line, pristine.whole)) +
                                 ", which the row for item " + std::to_string(row.item) + " computes";
      } else if (has != had && other.item > row.item) {
        file_.rows[index].computed_to_set().problem =
            "\"" + text + "\" takes the place of " + std::string(text_of(pristine_line, pristine.whole)) + " with " +
            std::to_string(has) + " items where there were " + std::to_string(had) +
            ", so the later row for item " + std::to_string(other.item) +
            " would change another number; give a format that keeps the number's form";
      }
    }
  }
}

void FileResolver::note_before_run(ChangeRow& row) const {
  const std::string& line = original_.at(line_of(row));
  const std::vector<ByteSpan> items = items_of(line);
  const std::optional<NumberAt> number = number_at(line, items, row.item);
  if (!number) return;
  row.computed_to_set().number_before_run = std::string(text_of(line, number->whole));
  row.computed_to_set().items_before_run.emplace_back(row.item, std::string(text_of(line, number->item)));
  if (number->reach.exponent_gap > 0)
    row.computed_to_set().items_before_run.emplace_back(row.item + 1, std::string(text_of(line, number->exponent)));
}

void FileResolver::resolve(std::size_t index, std::string& now_line) {
  ChangeRow& row = file_.rows[index];
  ComputedRow& computed = row.computed_to_set();
  const std::vector<ByteSpan> now_items = items_of(now_line);
  const std::optional<NumberAt> now = number_at(now_line, now_items, row.item);
  if (!now) {
    row.cntnt.clear();  // the plan names the missing item
    return;
  }
  computed.old_number = std::string(text_of(now_line, now->whole));
  if (!computed.problem.empty()) return fail(row, now_line, *now, {});
  const std::string& old_line = pristine_.at(line_of(row));
  const std::vector<ByteSpan> old_items = items_of(old_line);
  if (std::string problem = shape_problem(row, now_line, now_items, *now, old_line, old_items); !problem.empty())
    return fail(row, now_line, *now, problem);
  const NumberAt pristine = *number_at(old_line, old_items, row.item);
  ComputeInput input;
  input.op = *read_compute_op(computed.op);
  input.pristine_text = text_of(old_line, pristine.whole);
  input.pristine = read_written_number(input.pristine_text);
  if (input.op != ComputeOp::kSet && !input.pristine)
    return fail(row, now_line, *now,
                "the base \"" + std::string(input.pristine_text) + "\" in " + pristine_label_ + " is not one number");
  // A value written into half of `0,75` makes another number (`0,150`).
  if (const std::optional<ByteSpan> pair = decimal_comma_pair(old_line, old_items, row.item))
    return fail(row, now_line, *now,
                "the base \"" + std::string(input.pristine_text) + "\" in " + pristine_label_ + " is part of \"" +
                    std::string(text_of(old_line, *pair)) +
                    "\", a number with a decimal comma as far as the line tells: write the file with a decimal "
                    "point, or give this item a literal row");
  const std::optional<double> value = value_of(row, input);
  if (!value) return fail(row, now_line, *now, {});
  input.value = *value;
  std::string why;
  const std::optional<PrintfConversion> format = read_printf_conversion(computed.format, why);
  input.format = format ? &*format : nullptr;
  const ComputedText out = fitted_text(input);
  if (!out.problem.empty()) return fail(row, now_line, *now, out.problem);
  check_later_rows(index, pristine, old_line, out.text, *now);
  if (!computed.problem.empty()) return fail(row, now_line, *now, {});
  computed.note = input.op == ComputeOp::kSet
                      ? std::string(trimmed(computed.param)) + " = " + short_number(input.value)
                      : "base " + std::string(input.pristine_text) + " from " + pristine_label_ +
                            (trimmed(computed.param).empty() ? ""
                                                              : ", " + std::string(trimmed(computed.param)) + " = " +
                                                                    short_number(input.value));
  computed.reach = now->reach;
  row.cntnt = out.text;
  note_before_run(row);
  now_line = replaced(now_line, now->whole, out.text);
}

}  // namespace

bool is_computed_row(const ChangeRow& row) {
  const std::optional<ComputeOp> op = read_compute_op(row.computed().op);
  return (op && *op != ComputeOp::kSet) || !trimmed(row.computed().param).empty();
}

bool has_computed_rows(const std::vector<FileRows>& files) {
  return std::any_of(files.begin(), files.end(), [](const FileRows& file) {
    return std::any_of(file.rows.begin(), file.rows.end(), is_computed_row);
  });
}

// Changes `files` in place. Each file has a resolver of its own, so no lines or indexes carry over
// to the next.
void resolve_computed_rows(std::vector<FileRows>& files, const ComputedSettings& settings) {
  for (FileRows& file : files) FileResolver(file, settings).run();
}

}  // namespace kelvane
