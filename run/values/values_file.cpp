// Reading values files. The CSV forms go through the project's CSV reader,
// so quoting and line ends are read as in a change table.
#include "values_file.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "csv_reader.h"
#include "database_errors.h"
#include "file_system.h"
#include "name_compare.h"
#include "number_text.h"
#include "posix_file.h"
#include "printable_text.h"
#include "trimmed_text.h"

namespace kelvane {
namespace {

// A values file is a few lines; a larger one is not a values file.
constexpr std::size_t kLargestValuesFile = std::size_t{64} << 20;

// The records of a whole values file, every field kept: the file's size is
// bounded already.
std::vector<CsvRecord> read_csv_records(std::string_view bytes, const std::string& label) {
  std::vector<CsvRecord> records;
  // The field limit is the largest possible, so no field is cut or dropped for its length; the
  // bound on the whole file takes its place.
  CsvRecordReader reader(',', label, std::numeric_limits<std::size_t>::max(),
                         [&](CsvRecord& record) { records.push_back(std::move(record)); });
  reader.feed(bytes);
  reader.finish();
  return records;
}

// The words are views into `line` and live only as long as the file's text. A "\r" counts as a
// blank, so a CRLF line end never sticks to the last word.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  for (std::size_t pos = 0;;) {
    pos = line.find_first_not_of(" \t\r", pos);
    if (pos == std::string_view::npos) return words;
    // The last word has no blank after it; the search then gives npos, and the minimum turns that
    // into the end of the line.
    const std::size_t end = std::min(line.find_first_of(" \t\r", pos), line.size());
    words.push_back(line.substr(pos, end - pos));
    pos = end;
  }
}

// The file's lines, each with its number counted from 1.
struct TextLine {
  std::size_t number = 0;
  std::string_view text;
};

std::vector<TextLine> lines_of(std::string_view text) {
  std::vector<TextLine> lines;
  for (std::size_t pos = 0, number = 1; pos < text.size(); ++number) {
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    lines.push_back({number, text.substr(pos, end - pos)});
    pos = end + 1;
  }
  return lines;
}

std::string at_line(const std::string& label, std::size_t line) { return label + " line " + std::to_string(line); }

// Every problem of a file is listed, not the first alone: a file an
// optimiser wrote has the same fault on many lines.
class Problems {
 public:
  // The label is kept by reference, so the string passed in must outlive this object.
  explicit Problems(const std::string& label) : label_(label) {}

  // Runs `step`, noting the problem it throws.
  template <typename Step>
  void note(Step step) {
    // Only a ValuesError is noted; any other exception passes through and ends the reading. An
    // error that holds several problems adds each of them.
    try {
      step();
    } catch (const ValuesError& error) {
      problems_.insert(problems_.end(), error.problems().begin(), error.problems().end());
    }
  }
  void add(std::string problem) { problems_.push_back(std::move(problem)); }

  // The list is moved into the error. The readers call this after a whole pass, so one error
  // carries what the pass found.
  void throw_if_any() {
    if (!problems_.empty()) throw ValuesError(label_, std::move(problems_));
  }

 private:
  const std::string& label_;
  std::vector<std::string> problems_;
};

// `where` and `name` serve the message alone. The text is escaped there because it comes straight
// from the file and may hold control bytes.
double value_at(std::string_view text, const std::string& where, std::string_view name) {
  const ValueReading reading = read_value(text);
  if (!reading.value)
    throw ValuesError(where + ": the value of " + std::string(name) + ", \"" + escape_control_bytes(std::string(text)) +
                      "\", " + reading.problem);
  return *reading.value;
}

// Nine digits at most, so the largest count is 999999999 and the `std::stoul` that follows can
// neither fail nor overflow.
bool is_count(std::string_view text) {
  return !text.empty() && text.size() < 10 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The `count` lines announced at `lines[first]`, each a name and a value as
// `pair_of` reads them (none where the line is not of the form `expected`).
template <typename PairOf>
void read_announced_lines(const std::vector<TextLine>& lines, std::size_t first, std::size_t count,
                          const std::string& label, ParameterValues& values, std::string_view expected,
                          PairOf pair_of) {
  Problems problems(label);
  for (std::size_t i = 0; i < count; ++i) {
    // A short file is one problem, not one for each missing line. With the announcement at index
    // 0, a count of 3 and three lines in all, i = 2 asks for index 3, and the message says that
    // the file ends after 2.
    if (first + 1 + i >= lines.size()) {
      problems.add(label + ": line " + std::to_string(lines[first].number) + " announces " + std::to_string(count) +
                   " variables, but the file ends after " + std::to_string(i));
      break;
    }
    // Blank lines are not skipped: the count covers the lines right after the announcement, so a
    // blank one among them is reported as malformed. Lines past the count are not looked at.
    const TextLine& line = lines[first + 1 + i];
    const std::string where = at_line(label, line.number);
    const std::optional<std::pair<std::string_view, std::string_view>> pair = pair_of(line.text);
    if (!pair) {
      problems.add(where + ": expected \"" + std::string(expected) + "\", found \"" +
                   escape_control_bytes(std::string(trimmed(line.text))) + "\"");
      continue;
    }
    // `value_at` runs before `add` is entered, so a name whose value cannot be read is not added.
    problems.note([&] { values.add(std::string(pair->first), value_at(pair->second, where, pair->first), where); });
  }
  // Good lines have been added to `values` by now, so after a throw the set is only partly filled
  // and must not be used.
  problems.throw_if_any();
}

// "N variables": then N lines "value name".
void read_dakota_lines(const std::vector<TextLine>& lines, std::size_t first, std::size_t count,
                       const std::string& label, ParameterValues& values) {
  read_announced_lines(lines, first, count, label, values, "value name",
                       [](std::string_view text) -> std::optional<std::pair<std::string_view, std::string_view>> {
                         const std::vector<std::string_view> words = words_of(text);
                         if (words.size() != 2) return std::nullopt;
                         // This form has the value first, so the words are swapped: "0.9 rue"
                         // gives the name rue and the value 0.9.
                         return std::pair{words[1], words[0]};
                       });
}

// "{ name = value }", the braces and blanks optional around the parts.
std::optional<std::pair<std::string_view, std::string_view>> braced_pair(std::string_view line) {
  line = trimmed(line);
  // Both braces must be there. The size is tested first because `front()` and `back()` need a view
  // that is not empty.
  if (line.size() < 2 || line.front() != '{' || line.back() != '}') return std::nullopt;
  line = line.substr(1, line.size() - 2);
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string_view name = trimmed(line.substr(0, equals));
  const std::string_view value = trimmed(line.substr(equals + 1));
  // "{ rue = 0.9 }" gives rue and 0.9, while "{ = 0.9 }" and "{ rue = }" give none, so the caller
  // reports the line with the form it expected.
  if (name.empty() || value.empty()) return std::nullopt;
  return std::pair{name, value};
}

void read_braced_lines(const std::vector<TextLine>& lines, std::size_t first, std::size_t count,
                       const std::string& label, ParameterValues& values) {
  read_announced_lines(lines, first, count, label, values, "{ name = value }", braced_pair);
}

void read_pest_line(const TextLine& line, const std::string& label, ParameterValues& values) {
  const std::vector<std::string_view> words = words_of(line.text);
  const std::string where = at_line(label, line.number);
  if (words.size() != 4)
    throw ValuesError(where + ": expected \"name value scale offset\", found \"" +
                      escape_control_bytes(std::string(trimmed(line.text))) + "\"");
  // "rue 0.9 10 0.5" gives 0.9 x 10 + 0.5 = 9.5. A part that cannot be read throws at once, so a
  // line adds one problem at most.
  const double value = value_at(words[1], where, words[0]) * value_at(words[2], where, "the scale") +
                       value_at(words[3], where, "the offset");
  // Finite parts can still overflow together: 1e200 x 1e200 is infinite in a double.
  if (!std::isfinite(value)) throw ValuesError(where + ": " + std::string(words[0]) + " x scale + offset is not finite");
  values.add(std::string(words[0]), value, where);
}

// "name value scale offset": the value used is value x scale + offset.
void read_pest_lines(const std::vector<TextLine>& lines, std::size_t first, const std::string& label,
                     ParameterValues& values) {
  Problems problems(label);
  for (std::size_t i = first + 1; i < lines.size(); ++i) {
    // This form announces no count, so the rest of the file belongs to it and blank lines, such as
    // one at the end, carry no meaning.
    if (trimmed(lines[i].text).empty()) continue;
    problems.note([&] { read_pest_line(lines[i], label, values); });
  }
  problems.throw_if_any();
}

// Reads the text in one of the line forms; false when it is in none.
bool read_line_forms(std::string_view text, const std::string& label, ParameterValues& values) {
  // The first line that is not blank decides the form. False comes back before any value is added,
  // so the caller can go on to read the text as CSV; once a form is recognised, its problems are
  // thrown and CSV is not tried.
  const std::vector<TextLine> lines = lines_of(text);
  const auto first = std::find_if(lines.begin(), lines.end(), [](const TextLine& line) { return !trimmed(line.text).empty(); });
  if (first == lines.end()) return false;
  const std::size_t at = static_cast<std::size_t>(first - lines.begin());
  const std::vector<std::string_view> words = words_of(first->text);
  if (words.size() == 2 && is_count(words[0]) && words[1] == "variables") {
    read_dakota_lines(lines, at, std::stoul(std::string(words[0])), label, values);
    return true;
  }
  // The first braced line has the same shape as the lines it announces: "{ DAKOTA_VARS = 3 }"
  // means that three more follow.
  if (const auto pair = braced_pair(first->text); pair && pair->first == "DAKOTA_VARS" && is_count(pair->second)) {
    read_braced_lines(lines, at, std::stoul(std::string(pair->second)), label, values);
    return true;
  }
  if (words.size() == 2 && (same_name(words[0], "single") || same_name(words[0], "double")) && same_name(words[1], "point")) {
    read_pest_lines(lines, at, label, values);
    return true;
  }
  return false;
}

// A column past the record's end and a field without a value both read as empty text, so callers
// need no bounds check of their own.
std::string field_text(const CsvRecord& record, std::size_t column) {
  return column < record.fields.size() && record.fields[column] ? *record.fields[column] : std::string();
}

// The column of `name` in the header, if any.
std::optional<std::size_t> column_of(const CsvRecord& header, std::string_view name) {
  // The first match wins; `read_csv` notes a repeated header name as a problem before the values
  // are read.
  for (std::size_t i = 0; i < header.fields.size(); ++i)
    if (same_name(field_text(header, i), name)) return i;
  return std::nullopt;
}

// Picks the records of one run, as a change table's run column does: a
// record with an empty run belongs to every run.
class RunPick {
 public:
  // Label and run id are kept by reference and must outlive the pick.
  RunPick(const std::string& label, std::optional<std::size_t> column, const std::optional<std::string>& run_id)
      : label_(label), column_(column), run_id_(run_id) {}

  // Call this once for each record and `finish()` after the last: only then is it known whether
  // the wanted run occurred, or how many runs there are.
  bool picks(const CsvRecord& record) {
    if (!column_) return true;
    const std::string run = field_text(record, *column_);
    if (run.empty()) return true;
    // Eleven are enough: ten to be listed and one more to show that the list goes on. `found_` is
    // kept apart, so a wanted run that comes after the eleventh is still found.
    if (runs_.size() < 11) runs_.insert(run);
    if (!run_id_) return true;
    found_ = found_ || run == *run_id_;
    return run == *run_id_;
  }

  void finish() const {
    if (!column_) return;
    // Records with an empty run do not count as a find, so a file holding nothing else is refused
    // when a run is asked for, with "none" as its list of runs.
    if (run_id_ && !found_)
      throw ValuesError(label_ + " holds no values for run " + *run_id_ + " (its runs: " + listed() + ")");
    if (!run_id_ && runs_.size() > 1)
      throw ValuesError(label_ + " holds several runs (" + listed() + "): choose one with --run=ID");
  }

 private:
  std::string listed() const {
    std::string text;
    std::size_t shown = 0;
    for (const std::string& run : runs_) {
      // The eleventh name is not printed; it only turns the end of the list into "...".
      if (shown++ == 10) return text + ", ...";
      text += (text.empty() ? "" : ", ") + run;
    }
    return text.empty() ? "none" : text;
  }

  const std::string& label_;
  std::optional<std::size_t> column_;
  const std::optional<std::string>& run_id_;
  std::set<std::string> runs_;
  bool found_ = false;
};

// One parameter a row: name, value, optionally run.
void read_long_csv(const std::vector<CsvRecord>& records, const std::string& label,
                   const std::optional<std::string>& run_id, ParameterValues& values, Problems& problems) {
  const CsvRecord& header = records.front();
  // Both columns exist here, since `read_csv` takes this path only after finding them.
  const std::size_t name = *column_of(header, "name");
  const std::size_t value = *column_of(header, "value");
  RunPick pick(label, column_of(header, "run"), run_id);
  for (std::size_t i = 1; i < records.size(); ++i) {
    // `picks` comes first, so the run of a malformed record is noted too. A wrong field count is
    // already in `problems`, so such a record is passed over without a second message.
    if (!pick.picks(records[i]) || records[i].field_count != header.field_count) continue;
    const std::string where = at_line(label, records[i].line);
    const std::string parameter = field_text(records[i], name);
    if (parameter.empty()) {
      problems.add(where + ": the name is empty");
      continue;
    }
    problems.note([&] { values.add(parameter, value_at(field_text(records[i], value), where, parameter), where); });
  }
  problems.throw_if_any();
  pick.finish();
}

// The one row of values the wide form gives the run.
const CsvRecord& row_of_run(const std::vector<CsvRecord>& records, const std::string& label,
                            const std::optional<std::size_t>& run, const std::optional<std::string>& run_id) {
  RunPick pick(label, run, run_id);
  // The pointers lead into `records`, and so does the reference returned, so `records` must stay
  // unchanged while the row is in use.
  std::vector<const CsvRecord*> picked;
  for (std::size_t i = 1; i < records.size(); ++i)
    if (pick.picks(records[i])) picked.push_back(&records[i]);
  // Before the count of rows, so that a file with several runs and none chosen is answered with
  // the hint at --run and not with "a second row".
  pick.finish();
  if (picked.empty()) throw ValuesError(label + " holds no row of values");
  if (picked.size() > 1)
    throw ValuesError(at_line(label, picked[1]->line) + ": a second row for " +
                      (run ? "run " + field_text(*picked[1], *run) : std::string("the one run")) +
                      " (the first is line " + std::to_string(picked[0]->line) + ")" +
                      (run ? "" : "; a file without a run column holds one run"));
  return *picked.front();
}

// One parameter a column, one run a row.
void read_wide_csv(const std::vector<CsvRecord>& records, const std::string& label,
                   const std::optional<std::string>& run_id, ParameterValues& values, Problems& problems) {
  const CsvRecord& header = records.front();
  const std::optional<std::size_t> run = column_of(header, "run");
  for (std::size_t column = 0; column < header.fields.size(); ++column)
    if (field_text(header, column).empty())
      problems.add(at_line(label, header.line) + ": column " + std::to_string(column + 1) + " has no name");
  // `problems` also holds what `read_csv` found in the header and the field counts, so those are
  // thrown here, before a row is chosen by columns that may be out of step.
  problems.throw_if_any();
  const CsvRecord& chosen = row_of_run(records, label, run, run_id);
  const std::string where = at_line(label, chosen.line);
  for (std::size_t column = 0; column < header.fields.size(); ++column) {
    // The run's id is no parameter; read as one, an id such as "A7" would be refused as a value.
    if (run && column == *run) continue;
    const std::string name = field_text(header, column);
    problems.note([&] { values.add(name, value_at(field_text(chosen, column), where, name), where); });
  }
  problems.throw_if_any();
}

// As in a change table, every record holds as many values as the header
// line names columns: a decimal comma (`rue,0,9`) would otherwise cut the
// number at the comma and give 0.
void check_field_counts(const std::vector<CsvRecord>& records, const std::string& label, Problems& problems) {
  const std::size_t columns = records.front().field_count;
  for (std::size_t i = 1; i < records.size(); ++i) {
    const std::string problem = field_count_problem(records[i], columns);
    if (problem.empty()) continue;
    // Only a surplus field suggests a decimal comma; a record with too few gets the bare problem.
    const bool more = records[i].field_count > columns;
    problems.add(at_line(label, records[i].line) + ": " + problem +
                 (more ? "; a number takes a decimal point (0.9, not 0,9)" : ""));
  }
}

void read_csv(std::string_view text, const std::string& label, const std::optional<std::string>& run_id,
              ParameterValues& values, ValuesFileRuns& runs) {
  std::vector<CsvRecord> records;
  try {
    records = read_csv_records(text, label);
  } catch (const DatabaseError& error) {
    // The CSV reader reports its errors as DatabaseError; they are turned into ValuesError so that
    // callers meet one type for a values file.
    throw ValuesError(error.what());
  }
  if (records.empty()) throw ValuesError(label + " is empty: a values file holds names and values");
  const CsvRecord& header = records.front();
  Problems problems(label);
  // Duplicate parameter columns are two values for one name.
  ParameterValues header_names;
  // A scratch set with the value 0 borrows the duplicate rule of `ParameterValues`, so "Rue,rue"
  // is refused in a header as it is among values. Empty names are left out, as two unnamed columns
  // are not one name given twice; the wide form reports them itself.
  for (std::size_t column = 0; column < header.fields.size(); ++column)
    if (!field_text(header, column).empty())
      problems.note([&] {
        header_names.add(field_text(header, column), 0,
                         at_line(label, header.line) + " column " + std::to_string(column + 1));
      });
  check_field_counts(records, label, problems);
  runs.has_run_column = column_of(header, "run").has_value();
  // The column count must fit exactly: "name,value" and "name,value,run" are long, while
  // "name,value,rue" is read as wide, with name and value as parameters like any other.
  const bool long_form = column_of(header, "name") && column_of(header, "value") &&
                         header.fields.size() == (runs.has_run_column ? 3u : 2u);
  if (long_form) {
    read_long_csv(records, label, run_id, values, problems);
  } else {
    read_wide_csv(records, label, run_id, values, problems);
  }
}

std::string whole_file(FileSystem& files, const std::filesystem::path& path) {
  const std::string what = "values file";
  const std::unique_ptr<ReadableFile> file = open_for_reading(files, path, what);
  std::string text;
  char buffer[65536];
  for (;;) {
    std::size_t got = 0;
    // The call returns an error code, 0 for success, and gives the byte count through `got`;
    // success with 0 bytes is the end of the file.
    if (const int error = file->read(buffer, sizeof buffer, got)) throw_file_error(error, path, "cannot read values file");
    if (got == 0) return text;
    text.append(buffer, got);
    // The bytes really read are counted, so the bound holds for a file that grows meanwhile.
    // Exactly 64 MiB still passes, and at most one buffer is held beyond it.
    if (text.size() > kLargestValuesFile)
      throw ValuesError(escape_control_bytes(path.string()) + " is larger than 64 MiB: it is no values file");
  }
}

}  // namespace

ValuesFileRuns read_values_text(std::string_view text, const std::string& label,
                                const std::optional<std::string>& run_id, ParameterValues& values) {
  // The line forms have no run column, so for them `runs` comes back as it was made and `run_id`
  // plays no part.
  ValuesFileRuns runs;
  values.set_file(label);
  if (text.find('\0') != std::string_view::npos) throw ValuesError(label + " holds a NUL byte: it is no values file");
  // The line forms go first because the CSV reader could take a line such as "3 variables" for the
  // header of a single column.
  if (!read_line_forms(text, label, values)) read_csv(text, label, run_id, values, runs);
  return runs;
}

ValuesFileRuns read_values_file(const std::filesystem::path& path, const std::optional<std::string>& run_id,
                                ParameterValues& values, FileSystem& files) {
  // The text is a temporary that lives until this call returns; that is long enough for the views
  // into it, as names are copied into strings before they are stored.
  return read_values_text(whole_file(files, path), escape_control_bytes(path.string()), run_id, values);
}

}  // namespace kelvane
