// Writing observations as CSV, as DAKOTA results and as PEST instructions.
#include "observation_forms.h"

#include <algorithm>

#include "change_report.h"
#include "name_compare.h"
#include "observed_item.h"

namespace kelvane {
namespace {

bool ends_with_folded(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && same_name(text.substr(text.size() - suffix.size()), suffix);
}

char separator_of(ObserveFormat format) { return format == ObserveFormat::kTsv ? '\t' : ','; }

// A field as RFC 4180 quotes it, a tab counted with the comma in a .tsv file.
std::string field(std::string_view text, char separator) {
  if (separator == ',' || text.find('\t') == std::string_view::npos) return rfc4180_field(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// The fields before the value: the run's where there is one, and the name.
std::string leading_fields(const Observation& observation, const std::optional<std::string>& run_id, char separator) {
  std::string text = run_id ? field(*run_id, separator) + separator : "";
  return text + field(observation.name, separator) + separator;
}

// A marker must not occur in what it marks: the first of these that no
// name (nor the run) holds.
char marker_for(const std::vector<Observation>& observations, const std::optional<std::string>& run_id) {
  for (const char marker : std::string_view("~@#$%^&|?")) {
    const auto holds = [marker](std::string_view text) { return text.find(marker) != std::string_view::npos; };
    if (run_id && holds(*run_id)) continue;
    if (std::none_of(observations.begin(), observations.end(),
                     [&](const Observation& observation) { return holds(observation.name); }))
      return marker;
  }
  return '~';
}

}  // namespace

std::optional<ObserveFormat> observe_format_of(std::string_view asked, std::string_view path) {
  const bool tsv = ends_with_folded(path, ".tsv");
  if (asked == "csv") return tsv ? ObserveFormat::kTsv : ObserveFormat::kCsv;
  if (asked == "dakota") return ObserveFormat::kDakota;
  if (!asked.empty()) return std::nullopt;
  if (tsv) return ObserveFormat::kTsv;
  if (path == "-" || ends_with_folded(path, ".csv")) return ObserveFormat::kCsv;
  return std::nullopt;
}

std::string observations_csv(const std::vector<Observation>& observations, const ObservedValues& values,
                             const std::optional<std::string>& run_id, ObserveFormat format) {
  const char separator = separator_of(format);
  std::string text;
  for (const char* column : {"run", "name", "value", "fname", "line", "item"}) {
    if (!run_id && column == std::string_view("run")) continue;
    text += std::string(text.empty() ? "" : std::string(1, separator)) + column;
  }
  text += "\r\n";
  for (std::size_t i = 0; i < observations.size(); ++i) {
    const ObservedValueAt& value = values.values[i];
    text += leading_fields(observations[i], run_id, separator) + value.text + separator +
            field(observations[i].fname, separator) + separator + std::to_string(value.line) + separator +
            std::to_string(value.item) + "\r\n";
  }
  return text;
}

std::string observations_dakota(const std::vector<Observation>& observations, const ObservedValues& values) {
  std::string text;
  for (std::size_t i = 0; i < observations.size(); ++i)
    text += with_e_exponent(values.values[i].text) + ' ' + observations[i].name + '\n';
  return text;
}

std::string observation_instructions(const std::vector<Observation>& observations,
                                     const std::optional<std::string>& run_id, ObserveFormat format) {
  const std::string marker(1, marker_for(observations, run_id));
  if (format == ObserveFormat::kDakota) {
    // A value a line, first on it.
    std::string text = "pif " + marker + "\n";
    for (const Observation& observation : observations) text += "l1 !" + observation.name + "!\n";
    return text;
  }
  const char separator = separator_of(format);
  // The header's line, then each row: its leading fields are found at its start.
  std::string text = "pif " + marker + "\nl1\n";
  for (const Observation& observation : observations) {
    std::string leading = leading_fields(observation, run_id, separator);
    if (separator == '\t') leading.pop_back();
    text.append("l1 ").append(marker).append(leading).append(marker);
    text.append(" !").append(observation.name).append("!");
    // The value ends at the comma after it; in a .tsv file at the tab, a blank.
    if (separator == ',') text.append(" ").append(marker).append(",").append(marker);
    text += '\n';
  }
  return text;
}

}  // namespace kelvane
