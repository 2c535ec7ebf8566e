// The main window: the database and table boxes, the two grids, "go" and
// "exit", the data components, and the handlers that drive them.
#pragma once

#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "charset.h"
#include "command_line.h"
#include "connection.h"
#include "data_source.h"
#include "dataset.h"
#include "exit_status.h"
#include "query.h"
#include "rewrite_waits.h"
#include "run_session.h"
#include "run_options.h"
#include "run_record.h"
#include "run_stop_report.h"
#include "table.h"
#include "update_run.h"

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QStringListModel;
class QTableView;
class QTimer;

class Tfrm_kv1 : public QWidget,
                 private kelvane::RewriteWaits,
                 private kelvane::UpdateRunDriver,
                 private kelvane::OptionTarget {
  Q_OBJECT

 public:
  // `arguments`: the command line without the program's path.
  explicit Tfrm_kv1(std::vector<std::string> arguments = {}, QWidget* parent = nullptr);
  ~Tfrm_kv1() override;

  std::unique_ptr<kelvane::Connection> access_con;
  std::unique_ptr<kelvane::Table> table1;
  QPushButton* Button3;
  QLineEdit* Edit5;
  QTableView* DBGrid1;
  DataSource* DataSource1;
  QLineEdit* Edit6;
  QPushButton* Button4;
  std::unique_ptr<kelvane::Query> hq1;
  std::unique_ptr<kelvane::Query> hq2;
  QTableView* DBGrid2;
  DataSource* DataSource2;
  QPushButton* Button1;
  QTimer* Timer1;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;

  void Button3Click(QObject* Sender);
  void FormShow(QObject* Sender);
  void FormCreate(QObject* Sender);
  void Button4Click(QObject* Sender);
  void Button1Click(QObject* Sender);
  void Timer1Timer(QObject* Sender);

  // Nothing when the line has no such item.
  std::optional<std::u16string> line_update(std::u16string_view s, std::int32_t subnum,
                                            std::u16string_view subcnt, kelvane::charset aelm);
  void file_update(const std::string& fn, std::int32_t a_line, std::int32_t a_item,
                   std::u16string_view new_info, kelvane::charset cset);

  // A click performed by the program: runs the button's handler directly, so
  // that what it throws reaches the caller, whether the button is visible
  // or not.
  void perform_click(QPushButton* button);

  bool run_in_progress() const { return run_in_progress_; }
  // "exit" was asked for; the window closes once no run is in progress.
  bool exit_requested() const { return exit_requested_; }
  QLabel* progress_label() const { return progress_label_; }
  // How the last connect or run went, as the process's exit status: success
  // until one is made, a bad option until the options have been read.
  int exit_status() const { return exit_status_; }
  // A database picked in the file dialog or dropped on the window: the box
  // and db_name take it, as after "DB=", and the table box offers its
  // tables. Ignored during a run.
  void choose_database(const QString& path);
  // What the table box offers to complete.
  QStringList offered_table_names() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  using Handler = void (Tfrm_kv1::*)(QObject*);

  void build_layout();
  void connect_handlers();
  void run_command(Handler handler, QObject* sender);
  void set_run_in_progress(bool running);
  void close_during_run();
  bool ask_to_stop();
  void report_stopped_run();
  void show_progress(const QString& text);
  void show_rows_of_chosen_file();
  kelvane::FileRows rows_of_file(std::size_t row, const std::string& fname);
  void run_files();
  void show_plan();
  void restore_files();
  kelvane::RunSession session();
  bool take_dropped_database(QEvent* event);
  void offer_table_names(const QStringList& names);

  // RewriteWaits: the window keeps repainting and answering while it waits.
  void let_events_run() override;
  void wait_pacing_tick() override;
  void wait_for_other_run(const std::filesystem::path& file) override;

  // UpdateRunDriver
  void connect_database() override;
  std::string table_name() override;
  void file_names_ready() override;
  void rows_read(const std::vector<kelvane::FileRows>& files) override;
  void file_started(std::size_t file_number, std::size_t file_count, const std::string& fname,
                    std::size_t row_count) override;
  void row_started(std::size_t row_number, std::size_t row_count) override;
  void file_finished(const std::string& fname, std::size_t rows_applied) override;
  bool stop_requested() override { return stop_requested_; }

  // OptionTarget
  void set_db_name(const std::string& path) override;
  void set_t_lag(std::int32_t milliseconds) override;
  void set_table_name(const std::string& name) override;

  std::int32_t t_lag = 0;
  std::int32_t SEMAPHORE = 0;

  std::vector<std::string> arguments_;
  QLabel* progress_label_ = nullptr;
  QString progress_file_;  // the file in work
  QString progress_text_;  // what the band says, before "closing after this run"
  QStringListModel* table_names_ = nullptr;
  bool run_in_progress_ = false;
  bool exit_requested_ = false;
  bool stop_requested_ = false;
  bool asking_to_stop_ = false;
  int exit_status_ = kelvane::kExitSuccess;
  // The table the last run read, and the file whose rows hq2 holds.
  std::string run_table_;
  std::string rows_shown_for_;
  // --dry-run, --restore, --backup=, --report= as the command line gave them.
  kelvane::RunOptions run_options_;
  // The last run's rows, read once, by file in the name list's order; after
  // a dry run, its plan.
  std::vector<kelvane::FileRows> run_files_;
  kelvane::RunRecord plan_;
  // The files the run in work has begun, for the report when it is stopped.
  std::vector<kelvane::FileProgress> files_begun_;
  std::size_t file_count_ = 0;
};

extern Tfrm_kv1* frm_kv1;
extern std::string db_name;
extern std::string con_string;
