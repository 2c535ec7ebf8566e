// The main window: the database and table boxes, the two grids, "go" and
// "exit", the data components, and the handlers that forward to the run
// controller; drag and drop, the table box's completions and closing.
#pragma once

#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "command_line.h"
#include "connection.h"
#include "data_source.h"
#include "dataset.h"
#include "event_loop_waits.h"
#include "exit_status.h"
#include "query.h"
#include "table.h"
#include "table_listing.h"
#include "window_run.h"

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QResizeEvent;
class QShowEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTimer;

class Tfrm_kv1 : public QWidget, private kelvane::OptionTarget {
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
  QLabel* progress_label() const { return progress_label_; }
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

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  using Handler = void (Tfrm_kv1::*)(QObject*);

  void build_layout();
  void connect_handlers();
  void run_command(Handler handler, QObject* sender);
  void run_reporting(const std::function<void()>& command);
  void close_when_asked();
  void set_run_in_progress(bool running);
  void close_during_run();
  bool ask_to_stop();
  void report_stopped_run();
  void show_progress(const QString& text);
  void show_rows_of_chosen_file();
  bool take_dropped_database(QEvent* event);
  void offer_table_names(const std::vector<kelvane::TableListing>& tables);
  void offer_tables_of(const std::string& path, bool chosen);
  std::string table_for_run();
  void fit_to_screen();
  void take_names_from_database_folder(const std::string& path);
  void show_names_folder();
  void choose_names_folder();

  // OptionTarget
  void set_db_name(const std::string& path) override;
  void set_t_lag(std::int32_t milliseconds) override;
  void set_table_name(const std::string& name) override;

  std::int32_t t_lag = 0;
  std::int32_t SEMAPHORE = 0;

  std::vector<std::string> arguments_;
  QLabel* progress_label_ = nullptr;
  QLabel* folder_label_ = nullptr;
  QPushButton* folder_button_ = nullptr;
  // Relative file names follow the chosen database's folder.
  bool names_follow_database_ = false;
  QString progress_text_;  // what the band says, before "closing after this run"
  QStandardItemModel* table_names_ = nullptr;
  std::unique_ptr<EventLoopWaits> waits_;
  kelvane::RunController* run_ = nullptr;
  bool run_in_progress_ = false;
  bool exit_requested_ = false;
  bool asking_to_stop_ = false;
  int exit_status_ = kelvane::kExitSuccess;
  // The file whose rows hq2 holds.
  std::string rows_shown_for_;
};

extern Tfrm_kv1* frm_kv1;
extern std::string db_name;
extern std::string con_string;
