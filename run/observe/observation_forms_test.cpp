// The forms observations are written in, each read back as its reader reads
// it: the CSV's rows, DAKOTA's "value name" lines, and the instruction file
// by a small reader that follows PEST's instruction syntax.
#include "observation_forms.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <stdexcept>

#include "observed_item.h"

namespace kelvane {
namespace {

// A reader of PEST instruction files, as far as these use them: "pif"
// with its marker; lN (advance N lines), a primary marker (searched from
// the cursor on, across lines), a secondary marker (on the current line,
// after the cursor), w (to the next blank) and a non-fixed observation
// !name!, which reads from the first character after the cursor that is
// no blank up to a blank, the line's end or the marker that follows it.
class PestReader {
 public:
  // Reads the whole output first, then runs each instruction line in turn, so values() is complete
  // once the object exists. A failed instruction throws from here and ends the test.
  PestReader(const std::string& instructions, const std::string& output) {
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
      // getline cuts at the LF alone; the CR of a CSV row's CR LF is dropped here, so that lines
      // end alike in all forms.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines_.push_back(line);
    }
    std::istringstream ins(instructions);
    std::string header;
    std::getline(ins, header);
    // The header is exactly "pif " and one character, five in all; that character is the marker
    // for the rest of the file.
    if (header.size() != 5 || header.compare(0, 4, "pif ") != 0) throw std::runtime_error("no pif line");
    marker_ = header[4];
    for (std::string line; std::getline(ins, line);) run_line(tokens(line));
  }

  const std::map<std::string, std::string>& values() const { return values_; }

 private:
  // Splits at blanks, except that text between two markers or two exclamation marks stays whole,
  // blanks included. "l1 @h_w3,@ !h_w3! @,@" gives l1, @h_w3,@, !h_w3! and @,@.
  std::vector<std::string> tokens(const std::string& line) const {
    std::vector<std::string> out;
    for (std::size_t pos = 0; pos < line.size();) {
      if (line[pos] == ' ' || line[pos] == '\t') {
        ++pos;
        continue;
      }
      const char open = line[pos];
      std::size_t end = pos + 1;
      if (open == marker_ || open == '!') {
        // The closing character is the same as the opening one, so the search starts one past it;
        // from pos it would find the opening one again.
        end = line.find(open, pos + 1);
        if (end == std::string::npos) throw std::runtime_error("unclosed " + std::string(1, open));
        ++end;
      } else {
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
      }
      out.push_back(line.substr(pos, end - pos));
      pos = end;
    }
    return out;
  }

  bool is_marker(const std::string& token) const { return token.size() >= 2 && token.front() == marker_; }
  static std::string inner(const std::string& token) { return token.substr(1, token.size() - 2); }

  // Runs the items from left to right, each going on from where the one before left line_ and
  // next_. A marker is primary only as a line's first item; behind an l1 it is secondary, so a row
  // without its leading fields throws instead of matching a later row.
  void run_line(const std::vector<std::string>& items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      const std::string& item = items[i];
      if (item[0] == 'l') {
        line_ += std::stoi(item.substr(1));
        next_ = 0;
      } else if (is_marker(item)) {
        find_marker(inner(item), i == 0);
      } else if (item == "w") {
        skip_to_blank();
      } else if (item.front() == '!') {
        // The marker after a value tells where the value ends: "@,@" makes the comma the stop.
        // With none after it, as in the .tsv and DAKOTA forms, '\0' stands for no stop and a blank
        // or the line's end closes the value.
        const bool marker_next = i + 1 < items.size() && is_marker(items[i + 1]);
        read_value(inner(item), marker_next ? inner(items[i + 1]).front() : '\0');
      } else {
        throw std::runtime_error("instruction not read here: " + item);
      }
    }
  }

  // line_ counts from 1, so an instruction that reads before the first lN throws, as does one past
  // the last line.
  const std::string& current() const {
    if (line_ < 1 || line_ > static_cast<int>(lines_.size())) throw std::runtime_error("past the file's end");
    return lines_[static_cast<std::size_t>(line_ - 1)];
  }

  // Leaves the cursor just past the marker. A primary search that finds nothing ends when
  // current() throws past the last line.
  void find_marker(const std::string& text, bool primary) {
    for (;;) {
      const std::size_t at = current().find(text, next_);
      if (at != std::string::npos) {
        next_ = at + text.size();
        return;
      }
      if (!primary) throw std::runtime_error("secondary marker not found: " + text);
      ++line_;
      next_ = 0;
    }
  }

  // Stays where it is when the cursor is already on a blank.
  void skip_to_blank() {
    const std::string& line = current();
    std::size_t pos = next_;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
    next_ = pos;
  }

  // In "h_w3,12.873,heads.lst,12,3" the marker "h_w3," leaves next_ at 5; the value takes
  // characters 5 to 10 and next_ becomes 11, the comma itself. The stop is not consumed, because
  // the marker "," that follows must still find it.
  void read_value(const std::string& name, char stop) {
    const std::string& line = current();
    std::size_t pos = next_;
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    const std::size_t begin = pos;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t' && line[pos] != stop) ++pos;
    if (pos == begin) throw std::runtime_error("no value for " + name);
    // A name read twice keeps its last value only, so the count of values then falls short of the
    // count of observations.
    values_[name] = line.substr(begin, pos - begin);
    next_ = pos;
  }

  std::vector<std::string> lines_;
  char marker_ = '~';
  int line_ = 0;
  std::size_t next_ = 0;  // the current line's first character not yet read (PEST's cursor, plus one)
  std::map<std::string, std::string> values_;
};

// The last name holds "~", the first marker tried, and a comma, so it forces both another marker
// and a quoted CSV field.
const std::vector<Observation> kObservations{
    {"h_w3", "heads.lst", 12, 3, 1, "", ""}, {"q_reach4", "reach.out", 40, 5, 2, "", ""},
    {"flow_d17", "flow.csv", 18, 2, 3, "", ""}, {"k~mul,1", "list.out", 2, 1, 4, "", ""}};

// Gives each text the line and item of the observation at the same index, so there may be no more
// texts than kObservations has entries.
ObservedValues values_of(std::vector<std::string> texts) {
  ObservedValues values;
  for (std::size_t i = 0; i < texts.size(); ++i)
    values.values.push_back({texts[i], kObservations[i].line, kObservations[i].item});
  return values;
}

// Must stay below kObservations: values_of reads that list, and objects in one source file are
// initialised in the order they are defined.
const ObservedValues kValues = values_of({"12.873", "1.2345E+02", "0.004405685149", "1.0D+00"});

// The D exponent stays as the model wrote it, and only the name with the comma is quoted.
TEST(ObservationForms, CsvHoldsTheTextsInTableOrder) {
  EXPECT_EQ(observations_csv(kObservations, kValues, std::nullopt),
            "name,value,fname,line,item\r\n"
            "h_w3,12.873,heads.lst,12,3\r\n"
            "q_reach4,1.2345E+02,reach.out,40,5\r\n"
            "flow_d17,0.004405685149,flow.csv,18,2\r\n"
            "\"k~mul,1\",1.0D+00,list.out,2,1\r\n");
  EXPECT_EQ(observations_csv({kObservations[0]}, values_of({"12.873"}), "7"),
            "run,name,value,fname,line,item\r\n7,h_w3,12.873,heads.lst,12,3\r\n");
  EXPECT_EQ(observations_csv({kObservations[0]}, values_of({"12.873"}), std::nullopt, ObserveFormat::kTsv),
            "name\tvalue\tfname\tline\titem\r\nh_w3\t12.873\theads.lst\t12\t3\r\n");
}

// Here 1.0D+00 turns into 1.0E+00, and the name with the comma stands unquoted.
TEST(ObservationForms, DakotaResultsWriteDExponentsAsE) {
  EXPECT_EQ(observations_dakota(kObservations, kValues),
            "12.873 h_w3\n1.2345E+02 q_reach4\n0.004405685149 flow_d17\n1.0E+00 k~mul,1\n");
}

// A round trip: each form is written, its instructions are run over it, and every value must come
// back under its own name.
TEST(ObservationForms, InstructionsReadEveryValueBackByName) {
  struct Form {
    const char* what;
    ObserveFormat format;
    std::optional<std::string> run;
  };
  for (const Form& form : {Form{"csv", ObserveFormat::kCsv, std::nullopt}, Form{"csv with run", ObserveFormat::kCsv, "7"},
                           Form{"tsv", ObserveFormat::kTsv, std::nullopt}, Form{"dakota", ObserveFormat::kDakota, std::nullopt}}) {
    SCOPED_TRACE(form.what);
    // Output and instructions are given the same run and format; otherwise the leading fields
    // sought would not be those written.
    const std::string output = form.format == ObserveFormat::kDakota
                                   ? observations_dakota(kObservations, kValues)
                                   : observations_csv(kObservations, kValues, form.run, form.format);
    const std::string instructions = observation_instructions(kObservations, form.run, form.format);
    // A name holds the first marker: another is chosen.
    EXPECT_EQ(instructions.substr(0, 6), "pif @\n");
    const PestReader read(instructions, output);
    // Stops at a wrong count, before at() below could throw for a missing name.
    ASSERT_EQ(read.values().size(), kObservations.size());
    for (std::size_t i = 0; i < kObservations.size(); ++i) {
      const std::string& expected = kValues.values[i].text;
      EXPECT_EQ(read.values().at(kObservations[i].name),
                form.format == ObserveFormat::kDakota ? with_e_exponent(expected) : expected);
    }
  }
}

// An empty option leaves the choice to the suffix, in any case of letters, and an unknown suffix
// gives nothing. An option given wins over a suffix that tells nothing, as for obs.txt.
TEST(ObservationForms, FormByOptionOrSuffix) {
  EXPECT_EQ(observe_format_of("", "obs.csv"), ObserveFormat::kCsv);
  EXPECT_EQ(observe_format_of("", "OBS.CSV"), ObserveFormat::kCsv);
  EXPECT_EQ(observe_format_of("", "obs.tsv"), ObserveFormat::kTsv);
  EXPECT_EQ(observe_format_of("", "-"), ObserveFormat::kCsv);
  EXPECT_EQ(observe_format_of("", "results.out"), std::nullopt);
  EXPECT_EQ(observe_format_of("dakota", "results.out"), ObserveFormat::kDakota);
  EXPECT_EQ(observe_format_of("csv", "obs.txt"), ObserveFormat::kCsv);
}

}  // namespace
}  // namespace kelvane
