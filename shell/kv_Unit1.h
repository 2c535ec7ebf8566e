// The main window: its components, the handlers that forward to the run
// controller, and what the window does while a run is in progress. Its
// controls are laid out by WindowControls, the database is chosen through
// DatabaseChooser and the names folder through NamesFolder.
#pragma once

#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "command_line.h"
#include "connection.h"
#include "data_source.h"
#include "event_loop_waits.h"
#include "exit_status.h"
#include "query.h"
#include "table.h"
#include "window_controls.h"
#include "window_run.h"

class DatabaseChooser;
class NamesFolder;
class RunChooser;
class QLabel;
class QPushButton;
class QResizeEvent;
class QShowEvent;
class QTimer;

class Tfrm_kv1 : public QWidget, public WindowControls {
  Q_OBJECT

 public:
  // `command_line`: as the program read it, once; FormShow applies it.
  explicit Tfrm_kv1(kelvane::CommandLine command_line = {}, QWidget* parent = nullptr);
  ~Tfrm_kv1() override;

  // The components; the controls are WindowControls'.
  std::unique_ptr<kelvane::Connection> access_con;
  std::unique_ptr<kelvane::Table> table1;
  DataSource* DataSource1;
  std::unique_ptr<kelvane::Query> hq1;
  std::unique_ptr<kelvane::Query> hq2;
  DataSource* DataSource2;
  QTimer* Timer1;

  void Button3Click(QObject* Sender);
  void FormShow(QObject* Sender);
  void FormCreate(QObject* Sender);
  void Button4Click(QObject* Sender);
  void Button1Click(QObject* Sender);
  void Timer1Timer(QObject* Sender);

  // A click performed by the program: runs the button's handler directly, so
  // that what it throws reaches the caller, whether the button is visible
  // or not.
  void perform_click(QPushButton* button);
  // FormShow as the event loop runs it once the window is on screen: what it
  // throws is reported, and an "exit" asked for during its run closes the
  // window when the run is over.
  void start_sequence();

  bool run_in_progress() const { return run_in_progress_; }
  // "exit" was asked for; the window closes once no run is in progress.
  bool exit_requested() const { return exit_requested_; }
  QLabel* progress_label() const { return progress_band; }
  // Takes relative file names from `folder` from now on (the process's
  // current folder); a relative database path is kept pointing at the same
  // file. Ignored during a run.
  void take_names_from(const QString& folder);
  // How the last connect or run went, as the process's exit status: success
  // until one is made, a bad option until the options have been read.
  int exit_status() const { return exit_status_; }
  // A database picked in the file dialog or dropped on the window: the box
  // and db_name take it, as after "DB=", and the table box offers its
  // tables. Ignored during a run.
  void choose_database(const QString& path);
  // What the table box offers to complete.
  QStringList offered_table_names() const;
  // The runs the run list offers; empty while the table has no run column.
  QStringList offered_runs() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  using Handler = void (Tfrm_kv1::*)(QObject*);

  void connect_handlers();
  void take_command_line();
  void run_command(Handler handler, QObject* sender);
  void run_reporting(const std::function<void()>& command);
  void close_when_asked();
  void set_run_in_progress(bool running);
  void close_during_run();
  void show_progress(const QString& text);
  void show_rows_of_chosen_file();
  void list_runs();
  void show_files_of_run();
  void take_dry_run(bool dry_run);
  void take_window_choices();
  void offer_tables_of(const std::string& path, bool chosen);
  std::string table_for_run();
  void take_names_from_database_folder(const std::string& path);
  void set_t_lag(std::int32_t milliseconds);
  void set_table_name(const std::string& name);

  std::int32_t t_lag = 0;
  std::int32_t SEMAPHORE = 0;

  kelvane::CommandLine command_line_;
  DatabaseChooser* database_chooser_ = nullptr;
  NamesFolder* names_folder_ = nullptr;
  RunChooser* run_chooser_ = nullptr;
  // Relative file names follow the chosen database's folder.
  bool names_follow_database_ = false;
  QString progress_text_;  // what the band says, before "closing after this run"
  std::unique_ptr<EventLoopWaits> waits_;
  kelvane::RunController* run_ = nullptr;
  bool run_in_progress_ = false;
  bool exit_requested_ = false;
  bool asking_to_stop_ = false;
  int exit_status_ = kelvane::kExitSuccess;
  // The database and table the run list was last read from by list_runs.
  std::pair<std::string, std::string> runs_listed_for_;
  // The file whose rows hq2 holds.
  std::string rows_shown_for_;
};

extern Tfrm_kv1* frm_kv1;
extern std::string db_name;
extern std::string con_string;
