// The main window: the database and table boxes, the two grids, "go" and
// "exit", the data components, and the handlers that drive them.
#pragma once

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
#include "query.h"
#include "rewrite_waits.h"
#include "table.h"
#include "update_run.h"

class QLabel;
class QLineEdit;
class QPushButton;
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

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void build_layout();
  void connect_handlers();
  void set_run_in_progress(bool running);

  // RewriteWaits: the window keeps repainting and answering while it waits.
  void let_events_run() override;
  void wait_pacing_tick() override;

  // UpdateRunDriver
  void connect_database() override;
  std::string table_name() override;
  void file_names_ready() override;
  void apply_change(const kelvane::ChangeRow& row) override;
  void file_started(std::size_t file_number, std::size_t file_count, const std::string& fname,
                    std::size_t row_count) override;
  void row_started(std::size_t row_number, std::size_t row_count) override;

  // OptionTarget
  void set_db_name(const std::string& path) override;
  void set_t_lag(std::int32_t milliseconds) override;
  void set_table_name(const std::string& name) override;

  std::int32_t t_lag = 0;
  std::int32_t SEMAPHORE = 0;

  std::vector<std::string> arguments_;
  QLabel* progress_label_ = nullptr;
  QString progress_file_;
  bool run_in_progress_ = false;
  bool exit_requested_ = false;
};

extern Tfrm_kv1* frm_kv1;
extern std::string db_name;
extern std::string con_string;
