// Listing the runs of a change table and choosing one on the window.
#include "run_chooser.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <algorithm>
#include <charconv>

#include "bare_table_name.h"
#include "connection.h"
#include "connection_string.h"
#include "database_errors.h"
#include "double_quoted.h"
#include "run_rows.h"
#include "run_selection.h"
#include "file_system.h"

namespace kelvane {

namespace {

// A run id that is a whole number, as a number; ids like "7" and "07" are
// then ordered by value, the way a modeller numbers runs.
std::optional<long long> run_number(const std::string& id) {
  long long number = 0;
  const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), number);
  // The whole id has to be digits: "7a" stops at the "a" and counts as a name, as does a number
  // too large for long long.
  if (error != std::errc() || end != id.data() + id.size()) return std::nullopt;
  return number;
}

// Runs 2 before 10; numbers before names; names as spelt.
bool listed_before(const std::string& a, const std::string& b) {
  const std::optional<long long> number_a = run_number(a);
  const std::optional<long long> number_b = run_number(b);
  // Equal values fall through to the spelling, so "07" comes before "7" and two different ids
  // never compare as equal. The ids "base", "10", "2" sort as 2, 10, base.
  if (number_a && number_b && *number_a != *number_b) return *number_a < *number_b;
  if (number_a.has_value() != number_b.has_value()) return number_a.has_value();
  return a < b;
}

}  // namespace

std::optional<std::vector<std::string>> runs_of_table(Provider& provider, const std::string& table) {
  const std::optional<std::string> column = table_run_column(provider, table);
  if (!column) return std::nullopt;
  const RowSet values =
      provider.select("select distinct " + double_quoted(*column) + " from " + quoted_table_name(table), {});
  std::vector<std::string> runs;
  for (const std::vector<Value>& row : values.rows) {
    // 7 and "7" are one run; an empty run is the rows every run shares.
    std::string id = run_of(row.at(0));
    if (!id.empty() && std::find(runs.begin(), runs.end(), id) == runs.end()) runs.push_back(std::move(id));
  }
  std::sort(runs.begin(), runs.end(), listed_before);
  return runs;
}

// None means here either that there is no run column or that the table can't be read. Only
// DatabaseError is swallowed; other exceptions pass through.
std::optional<std::vector<std::string>> runs_if_readable(Provider& provider, const std::string& table) {
  if (table.empty()) return std::nullopt;
  try {
    return runs_of_table(provider, table);
  } catch (const DatabaseError&) {
    return std::nullopt;
  }
}

std::optional<std::vector<std::string>> runs_of_database_table(const std::string& path, const std::string& table) {
  if (path.empty() || path == "?" || table.empty()) return std::nullopt;
  Connection probe{system_files()};
  probe.set_connection_string(build_connection_string(path));
  try {
    probe.Open();
  } catch (const DatabaseError&) {
    return std::nullopt;
  }
  return runs_if_readable(probe.provider(), table);
}

std::string no_run_chosen_message(const std::string& table, const std::vector<std::string>& runs,
                                  const std::optional<std::string>& asked) {
  // An asked run that does have rows gets the general wording, since only the choice is lacking.
  const bool asked_is_missing = asked && std::find(runs.begin(), runs.end(), *asked) == runs.end();
  std::string text = asked_is_missing ? "--run=" + *asked + ": table \"" + table + "\" has no rows for run " + *asked
                                      : "table \"" + table + "\" has a run column";
  text += ": choose the run in the list \"run\" above the file names";
  if (runs.empty()) return text + " (no run has rows of its own)";
  constexpr std::size_t kListed = 10;
  std::string listed;
  // With twelve runs the first ten are named and ", ..." stands for the other two.
  for (std::size_t i = 0; i < runs.size() && i < kListed; ++i) listed += (i ? ", " : "") + runs[i];
  return text + " (its runs: " + listed + (runs.size() > kListed ? ", ..." : "") + ")";
}

}  // namespace kelvane

RunChooser::RunChooser(QLabel& label, QComboBox& list, QObject* parent)
    : QObject(parent), label_(label), list_(list) {
  label_.hide();
  list_.hide();
  list_.setPlaceholderText(tr("choose a run"));
  // Qt emits activated only when the user picks an entry, not on setCurrentIndex, so refilling the
  // list in offer is never told as a user's choice.
  connect(&list_, &QComboBox::activated, this, [this](int index) { emit chosen_by_user(list_.itemText(index)); });
}

void RunChooser::offer(const std::optional<std::vector<std::string>>& runs) {
  // Read before clear, which would lose it.
  const QString before = list_.currentText();
  const QSignalBlocker quiet(list_);
  list_.clear();
  offered_ = runs.has_value();
  label_.setVisible(offered_);
  list_.setVisible(offered_);
  // Without a run column the list is left empty and hidden, and chosen falls back to the preferred
  // run.
  if (!runs) return;
  for (const std::string& run : *runs) list_.addItem(QString::fromStdString(run));
  // The earlier choice wins, then the preferred run, then no choice at all. With "2" chosen
  // before, "3" preferred and the new runs 1 and 3, the list ends on "3"; with neither listed,
  // index -1 leaves it for the user to choose.
  int chosen = before.isEmpty() ? -1 : list_.findText(before, Qt::MatchExactly);
  if (chosen < 0 && preferred_) chosen = list_.findText(QString::fromStdString(*preferred_), Qt::MatchExactly);
  list_.setCurrentIndex(chosen);
}

QStringList RunChooser::offered_runs() const {
  QStringList runs;
  for (int index = 0; index < list_.count(); ++index) runs << list_.itemText(index);
  return runs;
}

std::optional<std::string> RunChooser::chosen() const {
  if (!offered_) return preferred_;
  // The preferred run is not used here: a listed table without a choice gives none, even when
  // --run named a run that the table lacks.
  if (list_.currentIndex() < 0) return std::nullopt;
  return list_.currentText().toStdString();
}

void RunChooser::choose(const QString& run) {
  const int index = list_.findText(run, Qt::MatchExactly);
  // A run that isn't listed changes nothing and emits nothing.
  if (index < 0) return;
  list_.setCurrentIndex(index);
  // Emitted by hand, because setCurrentIndex does not trigger activated.
  emit chosen_by_user(run);
}
