// The window Tfrm_kv1: its components, the handlers that forward to the run
// controller, and what the window does while a run is in progress.
#include "kv_Unit1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <exception>
#include <functional>

#include "database_choice.h"
#include "database_chooser.h"
#include "database_errors.h"
#include "db_connect.h"
#include "design_values.h"
#include "error_report.h"
#include "errors.h"
#include "names_folder.h"
#include "run_chooser.h"
#include "run_selection.h"
#include "stop_question.h"
#include "table_box_default.h"
#include "file_system.h"

Tfrm_kv1* frm_kv1 = nullptr;
std::string db_name;
std::string con_string;

namespace {

// Runs its action when the scope ends, however it ends.
template <typename Action>
class ScopeExit {
 public:
  explicit ScopeExit(Action action) : action_(std::move(action)) {}
  ~ScopeExit() { action_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  Action action_;
};

}  // namespace

Tfrm_kv1::Tfrm_kv1(kelvane::CommandLine command_line, QWidget* parent)
    : QWidget(parent), command_line_(std::move(command_line)) {
  access_con = std::make_unique<kelvane::Connection>(kelvane::system_files());
  table1 = std::make_unique<kelvane::Table>(*access_con, kelvane::kDesignShownTable);
  hq1 = std::make_unique<kelvane::Query>(*access_con);
  hq1->set_sql_lines({"select distinct fname from "});
  hq2 = std::make_unique<kelvane::Query>(*access_con);
  DataSource1 = new DataSource(table1.get(), this);
  DataSource2 = new DataSource(hq2.get(), this);
  Timer1 = new QTimer(this);
  Timer1->setInterval(kelvane::kDesignPauseMilliseconds);
  waits_ = std::make_unique<EventLoopWaits>(*Timer1, SEMAPHORE, [this](const std::filesystem::path& file) {
    show_progress(tr("waiting for another run on %1").arg(QString::fromStdString(file.string())));
  });
  // The window's runs work on the system's files: chosen here, once.
  run_ = new kelvane::RunController(*access_con, *hq1, *hq2, kelvane::system_files(), *waits_,
                                    {[this] { perform_click(Button3); }, [this] { return table_for_run(); }},
                                    this);
  lay_out(*this, DataSource1, DataSource2);
  database_chooser_ = new DatabaseChooser(*this, *Edit5, *Edit6);
  names_folder_ = new NamesFolder(*names_folder, *names_folder_button);
  run_chooser_ = new RunChooser(*run_label, *run_list, this);
  connect_handlers();
  FormCreate(this);
}

Tfrm_kv1::~Tfrm_kv1() {
  // QWidget's destructor closes the window, and a box losing its focus then
  // would call back into what is gone already.
  QObject::disconnect(Edit5, nullptr, this, nullptr);
  QObject::disconnect(Edit6, nullptr, this, nullptr);
  // The sources listen to the datasets, which go first.
  DataSource1->setDataSet(nullptr);
  DataSource2->setDataSet(nullptr);
  if (frm_kv1 == this) frm_kv1 = nullptr;
}

void Tfrm_kv1::connect_handlers() {
  QObject::connect(Button3, &QPushButton::clicked, this, [this] { run_command(&Tfrm_kv1::Button3Click, Button3); });
  QObject::connect(Button4, &QPushButton::clicked, this, [this] { run_command(&Tfrm_kv1::Button4Click, Button4); });
  QObject::connect(Button1, &QPushButton::clicked, this, [this] { run_command(&Tfrm_kv1::Button1Click, Button1); });
  QObject::connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(Timer1); });
  // Every handler runs through run_reporting: what escapes it, out of memory
  // included, is reported and the window goes on, never through Qt's loop.
  QObject::connect(database_chooser_, &DatabaseChooser::chosen, this,
                   [this](const QString& path) { run_reporting([&] { choose_database(path); }); });
  QObject::connect(names_folder_, &NamesFolder::chosen, this,
                   [this](const QString& folder) { run_reporting([&] { take_names_from(folder); }); });
  QObject::connect(run_chooser_, &RunChooser::chosen_by_user, this,
                   [this] { run_reporting([this] { show_files_of_run(); }); });
  QObject::connect(dry_run, &QCheckBox::toggled, this, [this](bool on) { run_reporting([&] { take_dry_run(on); }); });
  // The run list follows the boxes once the user is done with them.
  const auto list_runs_reporting = [this] { run_reporting([this] { list_runs(); }); };
  QObject::connect(Edit5, &QLineEdit::editingFinished, this, list_runs_reporting);
  QObject::connect(Edit6, &QLineEdit::editingFinished, this, list_runs_reporting);
  // A table picked among the completions is in the box once the pick is over.
  QObject::connect(Edit6->completer(), qOverload<const QString&>(&QCompleter::activated), this,
                   list_runs_reporting, Qt::QueuedConnection);
  QObject::connect(DataSource1, &DataSource::current_row_moved, this,
                   [this] { run_reporting([this] { show_rows_of_chosen_file(); }); });
  QObject::connect(run_, &kelvane::RunController::names_ready, this, [this] { DataSource1->setDataSet(hq1.get()); });
  QObject::connect(run_, &kelvane::RunController::rows_shown, this,
                   [this](const QString& fname) { rows_shown_for_ = fname.toStdString(); });
  QObject::connect(run_, &kelvane::RunController::progress, this, &Tfrm_kv1::show_progress);
}

void Tfrm_kv1::run_command(Handler handler, QObject* sender) {
  run_reporting([&] { (this->*handler)(sender); });
  close_when_asked();
}

void Tfrm_kv1::start_sequence() {
  run_reporting([this] { FormShow(this); });
  close_when_asked();
}

// Whatever escapes `command` stays in the status line after its report has
// been confirmed.
void Tfrm_kv1::run_reporting(const std::function<void()>& command) {
  try {
    command();
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    show_progress(tr("error: %1").arg(QString::fromStdString(kelvane::error_report_text(error))));
    kelvane::report_error(error);
  }
}

// A close asked for during a run happens only now, when the run's error or
// stop report has been confirmed, and once control is back in the event
// loop.
void Tfrm_kv1::close_when_asked() {
  if (exit_requested_ && !run_in_progress_ && isVisible()) {
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  }
}

void Tfrm_kv1::perform_click(QPushButton* button) {
  if (button == Button3) Button3Click(button);
  else if (button == Button4) Button4Click(button);
  else if (button == Button1) Button1Click(button);
}

void Tfrm_kv1::FormCreate(QObject*) { db_name = std::string(1, '?'); }

void Tfrm_kv1::FormShow(QObject*) {
  exit_status_ = kelvane::kExitBadOption;
  take_command_line();
  exit_status_ = kelvane::kExitSuccess;
  // "?" is no database chosen: the box stays empty, showing its hint.
  if (db_name != "?") Edit5->setText(QString::fromStdString(db_name));
  if (names_follow_database_) take_names_from_database_folder(db_name);
  if (!command_line_.auto_run) {
    offer_tables_of(db_name, false);
    list_runs();
    // The run asked for with --run shows its files at once.
    if (run_chooser_->offered() && run_chooser_->chosen()) show_files_of_run();
    return;
  }
  perform_click(Button3);
  perform_click(Button4);
  if (!command_line_.stay_open) perform_click(Button1);
}

// DB=, T= and CL= are in force as far as they were read, also where a later
// value was refused; then what was refused is thrown.
void Tfrm_kv1::take_command_line() {
  if (command_line_.database) db_name = *command_line_.database;
  if (command_line_.pause) set_t_lag(*command_line_.pause);
  if (command_line_.table) set_table_name(*command_line_.table);
  if (command_line_.refusal) std::rethrow_exception(command_line_.refusal);
  // The window changes files; observations are read without one.
  if (!command_line_.request.observe_path.empty())
    throw kelvane::OptionError("--observe reads the files without a window: kelvane --no-window ... --observe=FILE GO",
                               "--observe");
  run_->set_request(command_line_.request);
  run_chooser_->prefer(command_line_.request.run_id);
  dry_run->setChecked(command_line_.request.dry_run);
  names_follow_database_ = command_line_.names_from_database_folder;
}

void Tfrm_kv1::Button3Click(QObject*) {
  exit_status_ = kelvane::kExitRunFailed;
  const std::string path = db_name == "?" ? Edit5->text().toStdString() : db_name;
  if (path.empty()) throw kelvane::DatabaseError(kelvane::no_database_message());
  if (names_follow_database_) take_names_from_database_folder(path);
  // A CSV file names its one table; the box shows it.
  if (auto name = kelvane::table_box_for_database(db_name, Edit5->text().toStdString(), Edit6->text().toStdString())) {
    set_table_name(*name);
  }
  if (Edit6->text().isEmpty()) {
    // A database of one table needs no name; with more, the user picks one.
    const std::vector<kelvane::TableListing> tables = kelvane::database_tables(path);
    if (tables.size() == 1) set_table_name(kelvane::table_box_texts(kelvane::table_names_of(tables)).front().toStdString());
    if (tables.size() > 1) throw kelvane::DatabaseError(kelvane::no_table_message(path, tables));
  }
  kelvane::db_connect(db_name, Edit5->text().toStdString(), con_string, *access_con, *table1);
  database_chooser_->offer_table_names(access_con->provider().table_list());
  // A connect that a run makes is the run's first step: the run settles it,
  // and lists the runs itself.
  if (run_in_progress_) return;
  run_chooser_->offer(kelvane::runs_if_readable(access_con->provider(), Edit6->text().toStdString()));
  exit_status_ = kelvane::kExitSuccess;
}

// The table box's text, which a run needs: with none, the run cannot start.
// The connection is open: the run list is brought up to date with the
// table as the run reads it, and a table of many runs needs one chosen.
std::string Tfrm_kv1::table_for_run() {
  if (Edit6->text().isEmpty()) {
    throw kelvane::DatabaseError(kelvane::no_table_message(db_name, access_con->provider().table_list()));
  }
  std::string table = Edit6->text().toStdString();
  const std::optional<std::vector<std::string>> runs = kelvane::runs_if_readable(access_con->provider(), table);
  run_chooser_->offer(runs);
  const std::optional<std::string> chosen = run_chooser_->chosen();
  if (runs && (!chosen || chosen != run_->request().run_id)) {
    throw kelvane::RunSelectionError(kelvane::no_run_chosen_message(table, *runs, command_line_.request.run_id), table);
  }
  return table;
}

void Tfrm_kv1::Button4Click(QObject*) {
  // A second run inside the first would rewrite the file in work twice over.
  if (run_in_progress_) return;
  exit_status_ = kelvane::kExitRunFailed;
  take_window_choices();
  bool whole = false;
  {
    set_run_in_progress(true);
    ScopeExit end_of_run([this] { set_run_in_progress(false); });
    whole = run_->go();
  }
  if (!run_->request().dry_run) {
    // The grid stays on the run's last file, now showing its rows as they are
    // now; so does a file chosen next, even the one that was in work. The run
    // leaves the name query past its end: back onto that last file.
    if (hq1->Active() && hq1->Eof() && hq1->current_row()) hq1->move_to(*hq1->current_row());
    rows_shown_for_.clear();
    show_rows_of_chosen_file();
  }
  if (!whole) return tell_stopped_run(this, run_->stopped_report());
  exit_status_ = kelvane::kExitSuccess;
}

void Tfrm_kv1::Button1Click(QObject*) {
  if (run_in_progress_) {
    close_during_run();
    return;
  }
  exit_requested_ = true;
  close();
}

void Tfrm_kv1::Timer1Timer(QObject*) { SEMAPHORE = 1; }

void Tfrm_kv1::closeEvent(QCloseEvent* event) {
  if (run_in_progress_) {
    event->ignore();
    close_during_run();
    return;
  }
  access_con->Close();
  event->accept();
}

// The first request lets the run finish and says so; a second one offers to
// stop between two rows, where every file is whole.
void Tfrm_kv1::close_during_run() {
  if (!exit_requested_) {
    exit_requested_ = true;
    show_progress(progress_text_);
    return;
  }
  if (asking_to_stop_ || run_->stop_requested()) return;
  asking_to_stop_ = true;
  if (ask_to_stop(this)) run_->request_stop();
  asking_to_stop_ = false;
}

void Tfrm_kv1::set_run_in_progress(bool running) {
  run_in_progress_ = running;
  Button4->setEnabled(!running);
  DataSource1->set_locked(running);
  DataSource2->set_locked(running);
  database_chooser_->set_enabled(!running);
  names_folder_->set_enabled(!running);
  run_list->setEnabled(!running);
  dry_run->setEnabled(!running);
}

void Tfrm_kv1::show_progress(const QString& text) {
  progress_text_ = text;
  const QString shown =
      exit_requested_ && run_in_progress_ ? tr("closing after this run; %1").arg(text) : text;
  progress_band->say(shown);
}

// Outside a run, the file chosen in the name list shows its change rows.
void Tfrm_kv1::show_rows_of_chosen_file() {
  if (run_in_progress_ || DataSource1->DataSet() != hq1.get() || !access_con->Connected()) return;
  if (!hq1->Active() || hq1->Eof()) return;
  const std::string fname = hq1->FieldByName("fname").AsString();
  if (hq2->Active() && fname == rows_shown_for_) return;
  hq2->open_rows(run_->plan_rows_of_file(hq1->current_row().value_or(0), fname));
  rows_shown_for_ = fname;
}

// The runs of the boxes' database and table, for the run list, read through
// a connection of their own; the list hides where the table has no run
// column or cannot be read.
void Tfrm_kv1::list_runs() {
  if (run_in_progress_) return;
  const std::string path = db_name == "?" ? Edit5->text().toStdString() : db_name;
  const std::string table = Edit6->text().toStdString();
  // Leaving a box unchanged reads nothing again.
  if (runs_listed_for_ == std::pair(path, table)) return;
  runs_listed_for_ = {path, table};
  run_chooser_->offer(kelvane::runs_of_database_table(path, table));
  take_window_choices();
}

// The name list shows the files of the run chosen, the row list the rows of
// the first of them.
void Tfrm_kv1::show_files_of_run() {
  if (run_in_progress_) return;
  take_window_choices();
  if (!access_con->Connected()) perform_click(Button3);
  rows_shown_for_.clear();
  run_->show_files(Edit6->text().toStdString());
  show_rows_of_chosen_file();
}

void Tfrm_kv1::take_dry_run(bool dry_run) {
  run_->set_dry_run(dry_run);
  show_progress(dry_run ? tr("dry run: \"go\" shows what each row would change and writes nothing")
                        : tr("\"go\" writes the files"));
}

// The run list and the dry-run box decide over the command line's --run and
// --dry-run once the window shows them.
void Tfrm_kv1::take_window_choices() {
  run_->set_run_id(run_chooser_->chosen());
  run_->set_dry_run(dry_run->isChecked());
}

QStringList Tfrm_kv1::offered_runs() const { return run_chooser_->offered_runs(); }

void Tfrm_kv1::choose_database(const QString& path) {
  if (run_in_progress_ || path.isEmpty()) return;
  db_name = path.toStdString();
  Edit5->setText(path);
  // The next run connects to the file chosen, not to the one open now.
  access_con->Close();
  if (names_follow_database_) take_names_from_database_folder(db_name);
  offer_tables_of(db_name, true);
  list_runs();
}

// The tables of the database at `path` for the table box to complete; the
// box takes the only one where it is empty, or where the user has just
// chosen the database (`chosen`).
void Tfrm_kv1::offer_tables_of(const std::string& path, bool chosen) {
  const std::vector<kelvane::TableListing> tables = kelvane::database_tables(path);
  database_chooser_->offer_table_names(tables);
  if (tables.size() == 1 && (Edit6->text().isEmpty() || chosen)) {
    set_table_name(kelvane::table_box_texts(kelvane::table_names_of(tables)).front().toStdString());
  }
}

QStringList Tfrm_kv1::offered_table_names() const { return database_chooser_->offered_table_names(); }

void Tfrm_kv1::take_names_from(const QString& folder) {
  if (run_in_progress_ || folder.isEmpty()) return;
  // A relative database path names a file in the old folder; it still does.
  const QString database = db_name == "?" ? Edit5->text() : QString::fromStdString(db_name);
  if (!database.isEmpty() && QFileInfo(database).isRelative()) {
    const QString absolute = QFileInfo(database).absoluteFilePath();
    if (db_name != "?") db_name = absolute.toStdString();
    Edit5->setText(absolute);
  }
  if (QDir::setCurrent(folder)) names_folder_->show_current();
}

void Tfrm_kv1::take_names_from_database_folder(const std::string& path) {
  if (path.empty() || path == "?") return;
  take_names_from(QFileInfo(QString::fromStdString(path)).absolutePath());
}

void Tfrm_kv1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  names_folder_->show_current();
  fit_to_screen(*this);
  // A window manager adds its frame only once the window is mapped.
  QTimer::singleShot(100, this, [this] { fit_to_screen(*this); });
}

void Tfrm_kv1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (names_folder_) names_folder_->show_current();
}

void Tfrm_kv1::set_t_lag(std::int32_t milliseconds) {
  t_lag = milliseconds;
  Timer1->setInterval(t_lag);
}

void Tfrm_kv1::set_table_name(const std::string& name) {
  Edit6->setText(QString::fromStdString(name));
  table1->set_table_name(Edit6->text().toStdString());
}
