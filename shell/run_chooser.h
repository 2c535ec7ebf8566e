// Choosing the run on the window. A change table with a `run` column holds
// many runs; the window lists them above the file names, and the run the
// user picks there is the one "go" applies, as --run=ID picks it on the
// command line (which preselects it here). Without a run column the list
// stays hidden and the command line's --run, if any, stands.
#pragma once

#include <QObject>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "provider.h"

class QComboBox;
class QLabel;

namespace kelvane {

// The runs of `table` that have rows of their own, numbers in their order
// before other names; none (nullopt) when the table has no run column.
std::optional<std::vector<std::string>> runs_of_table(Provider& provider, const std::string& table);

// The same, or none where the table cannot be read: the list is only a
// help, and "db connect" and the run say what is wrong with the table.
std::optional<std::vector<std::string>> runs_if_readable(Provider& provider, const std::string& table);

// The same of the database at `path`, through a connection of its own, so
// that the window need not connect to offer them; none also where the
// database cannot be opened.
std::optional<std::vector<std::string>> runs_of_database_table(const std::string& path, const std::string& table);

// What the window says when the table has a run column and no run is
// chosen; `asked`, the command line's --run, when the table has no rows for it.
std::string no_run_chosen_message(const std::string& table, const std::vector<std::string>& runs,
                                  const std::optional<std::string>& asked);

}  // namespace kelvane

class RunChooser : public QObject {
  Q_OBJECT

 public:
  // `label` and `list` are the window's; both stay hidden until a table with
  // a run column is offered.
  RunChooser(QLabel& label, QComboBox& list, QObject* parent = nullptr);

  // The run asked for on the command line, chosen whenever it is listed.
  void prefer(const std::optional<std::string>& run) { preferred_ = run; }
  // The table's runs, or none for a table without a run column. A run
  // chosen before stays chosen while it is listed.
  void offer(const std::optional<std::vector<std::string>>& runs);
  // The table has a run column: a run must be chosen.
  bool offered() const { return offered_; }
  QStringList offered_runs() const;
  // The run the list shows chosen; where no list is offered, the one asked
  // for on the command line.
  std::optional<std::string> chosen() const;
  // As the user would: the list takes `run` and tells it.
  void choose(const QString& run);

 signals:
  // The user picked `run` in the list.
  void chosen_by_user(const QString& run);

 private:
  QLabel& label_;
  QComboBox& list_;
  std::optional<std::string> preferred_;
  bool offered_ = false;
};
