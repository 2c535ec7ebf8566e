// The window Tfrm_kv1: its fixed layout, the handlers that forward to the
// database and editing cores, and the two waits of a rewrite that keep it
// painting (Timer1 and SEMAPHORE) while a run is in progress.
#include "kv_Unit1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "db_connect.h"
#include "design_values.h"
#include "error_report.h"
#include "file_rewrite.h"
#include "line_update.h"

Tfrm_kv1* frm_kv1 = nullptr;
std::string db_name;
std::string con_string;

namespace {

constexpr int kClientWidth = 383;
constexpr int kClientHeight = 576;

QFont window_font() {
  // The design font; where the system lacks it, the closest sans serif.
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                              QStringLiteral("Arial")});
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(11);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

QLabel* make_label(QWidget* parent, const char* name, int left, int top, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->move(left, top);
  label->adjustSize();
  return label;
}

QPushButton* make_button(QWidget* parent, const char* name, const QRect& geometry, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(geometry);
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

QLineEdit* make_edit(QWidget* parent, const char* name, const QRect& geometry, const QString& text) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(geometry);
  return edit;
}

QTableView* make_grid(QWidget* parent, const char* name, const QRect& geometry, DataSource* source) {
  auto* grid = new QTableView(parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->setGeometry(geometry);
  grid->setModel(source);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // Column titles in the window's font, not a highlighted one.
  grid->horizontalHeader()->setHighlightSections(false);
  grid->horizontalHeader()->setFont(parent->font());
  grid->verticalHeader()->setDefaultSectionSize(18);
  return grid;
}

// The grid shows the dataset's current row, and a row the user picks becomes
// the current one (unless the source is locked by a run).
void follow_current_row(QTableView* grid, DataSource* source) {
  QObject::connect(source, &DataSource::current_row_moved, grid, [grid](int row) {
    if (row < 0) return;
    QSignalBlocker quiet(grid->selectionModel());
    grid->selectRow(row);
    grid->scrollTo(grid->model()->index(row, 0));
  });
  QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, source,
                   [source](const QModelIndex& current) { source->select_row(current.row()); });
  // New rows get columns as wide as what they hold; the user can still resize.
  QObject::connect(source, &QAbstractItemModel::modelReset, grid,
                   [grid] { grid->resizeColumnsToContents(); });
}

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

Tfrm_kv1::Tfrm_kv1(std::vector<std::string> arguments, QWidget* parent)
    : QWidget(parent), arguments_(std::move(arguments)) {
  access_con = std::make_unique<kelvane::Connection>();
  table1 = std::make_unique<kelvane::Table>(*access_con, kelvane::kDesignShownTable);
  hq1 = std::make_unique<kelvane::Query>(*access_con);
  hq1->set_sql_lines({"select distinct fname from "});
  hq2 = std::make_unique<kelvane::Query>(*access_con);
  DataSource1 = new DataSource(table1.get(), this);
  DataSource2 = new DataSource(hq2.get(), this);
  Timer1 = new QTimer(this);
  Timer1->setInterval(kelvane::kDesignPauseMilliseconds);
  build_layout();
  connect_handlers();
  FormCreate(this);
}

Tfrm_kv1::~Tfrm_kv1() {
  // The sources listen to the datasets, which go first.
  DataSource1->setDataSet(nullptr);
  DataSource2->setDataSet(nullptr);
  if (frm_kv1 == this) frm_kv1 = nullptr;
}

void Tfrm_kv1::build_layout() {
  setWindowTitle(QStringLiteral("Kelvane"));
  setFont(window_font());
  resize(kClientWidth, kClientHeight);

  Label1 = make_label(this, "Label1", 27, 8, QStringLiteral("database"));
  Label2 = make_label(this, "Label2", 27, 37, QStringLiteral("tablename"));
  Label3 = make_label(this, "Label3", 27, 64, QStringLiteral("name list of destination  files"));
  Label4 = make_label(this, "Label4", 27, 223, QStringLiteral("parm list of current destination  files"));
  Button3 = make_button(this, "Button3", QRect(48, 416, 289, 25), QStringLiteral("db connect"));
  Button3->hide();
  Edit5 = make_edit(this, "Edit5", QRect(82, 8, 265, 21), QString::fromLatin1(kelvane::kDesignDatabaseBox));
  DBGrid1 = make_grid(this, "DBGrid1", QRect(48, 83, 297, 134), DataSource1);
  Edit6 = make_edit(this, "Edit6", QRect(82, 35, 265, 21), QString::fromLatin1(kelvane::kDesignTableBox));
  Button4 = make_button(this, "Button4", QRect(48, 464, 289, 25), QStringLiteral("go"));
  DBGrid2 = make_grid(this, "DBGrid2", QRect(48, 240, 297, 154), DataSource2);
  Button1 = make_button(this, "Button1", QRect(48, 512, 289, 25), QStringLiteral("exit"));
  // Progress in words, in the band that the hidden "db connect" leaves free.
  progress_label_ = make_label(this, "progress", 48, 416, QString());
  progress_label_->setGeometry(48, 416, 289, 25);

  setTabOrder(Button3, Edit5);
  setTabOrder(Edit5, DBGrid1);
  setTabOrder(DBGrid1, Edit6);
  setTabOrder(Edit6, Button4);
  setTabOrder(Button4, DBGrid2);
  setTabOrder(DBGrid2, Button1);
}

void Tfrm_kv1::connect_handlers() {
  using kelvane::run_guarded;
  QObject::connect(Button3, &QPushButton::clicked, this, [this] { run_guarded([this] { Button3Click(Button3); }); });
  QObject::connect(Button4, &QPushButton::clicked, this, [this] { run_guarded([this] { Button4Click(Button4); }); });
  QObject::connect(Button1, &QPushButton::clicked, this, [this] { run_guarded([this] { Button1Click(Button1); }); });
  QObject::connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(Timer1); });
  follow_current_row(DBGrid1, DataSource1);
  follow_current_row(DBGrid2, DataSource2);
}

void Tfrm_kv1::perform_click(QPushButton* button) {
  if (button == Button3) Button3Click(button);
  else if (button == Button4) Button4Click(button);
  else if (button == Button1) Button1Click(button);
}

void Tfrm_kv1::FormCreate(QObject*) { db_name = std::string(1, '?'); }

void Tfrm_kv1::FormShow(QObject*) {
  const kelvane::SequenceFlags flags = kelvane::apply_options(arguments_, *this);
  Edit5->setText(QString::fromStdString(db_name));
  if (!flags.auto_run) return;
  perform_click(Button3);
  perform_click(Button4);
  if (!flags.stay_open) perform_click(Button1);
}

void Tfrm_kv1::Button3Click(QObject*) {
  kelvane::db_connect(db_name, Edit5->text().toStdString(), con_string, *access_con, *table1);
}

void Tfrm_kv1::Button4Click(QObject*) {
  // A second run inside the first would rewrite the file in work twice over.
  if (run_in_progress_) return;
  set_run_in_progress(true);
  ScopeExit end_of_run([this] { set_run_in_progress(false); });
  kelvane::run_update(*access_con, *hq1, *hq2, *this);
  const int file_count = DataSource1->rowCount();
  progress_label_->setText(file_count == 1 ? tr("run finished: 1 file")
                                           : tr("run finished: %1 files").arg(file_count));
}

void Tfrm_kv1::Button1Click(QObject*) {
  exit_requested_ = true;
  if (!run_in_progress_) close();
}

void Tfrm_kv1::Timer1Timer(QObject*) { SEMAPHORE = 1; }

std::optional<std::u16string> Tfrm_kv1::line_update(std::u16string_view s, std::int32_t subnum,
                                                    std::u16string_view subcnt, kelvane::charset aelm) {
  return kelvane::line_update(s, subnum, subcnt, aelm);
}

void Tfrm_kv1::file_update(const std::string& fn, std::int32_t a_line, std::int32_t a_item,
                           std::u16string_view new_info, kelvane::charset cset) {
  kelvane::file_update(fn, a_line, a_item, new_info, cset, *this);
}

void Tfrm_kv1::closeEvent(QCloseEvent* event) {
  if (run_in_progress_) {
    // The run goes on to its end; the window closes after it.
    exit_requested_ = true;
    event->ignore();
    return;
  }
  access_con->Close();
  event->accept();
}

void Tfrm_kv1::set_run_in_progress(bool running) {
  run_in_progress_ = running;
  Button4->setEnabled(!running);
  DataSource1->set_locked(running);
  DataSource2->set_locked(running);
  if (!running && exit_requested_) {
    // Once control is back in the event loop.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  }
}

void Tfrm_kv1::let_events_run() { QCoreApplication::processEvents(); }

void Tfrm_kv1::wait_pacing_tick() {
  SEMAPHORE = 0;
  QEventLoop wait_loop;
  // Connected after Timer1Timer, so the tick has set SEMAPHORE when this runs.
  const auto wake = QObject::connect(Timer1, &QTimer::timeout, &wait_loop, &QEventLoop::quit);
  Timer1->start();
  while (SEMAPHORE == 0) wait_loop.exec();
  Timer1->stop();
  QObject::disconnect(wake);
}

void Tfrm_kv1::connect_database() { perform_click(Button3); }

std::string Tfrm_kv1::table_name() { return Edit6->text().toStdString(); }

void Tfrm_kv1::file_names_ready() { DataSource1->setDataSet(hq1.get()); }

void Tfrm_kv1::apply_change(const kelvane::ChangeRow& row) { kelvane::apply_change_row(row, *this); }

void Tfrm_kv1::file_started(std::size_t file_number, std::size_t file_count, const std::string& fname,
                            std::size_t) {
  progress_file_ = tr("file %1 of %2: %3")
                       .arg(file_number)
                       .arg(file_count)
                       .arg(QString::fromStdString(fname));
  progress_label_->setText(progress_file_);
}

void Tfrm_kv1::row_started(std::size_t row_number, std::size_t row_count) {
  progress_label_->setText(tr("%1, row %2 of %3").arg(progress_file_).arg(row_number).arg(row_count));
}

void Tfrm_kv1::set_db_name(const std::string& path) { db_name = path; }

void Tfrm_kv1::set_t_lag(std::int32_t milliseconds) {
  t_lag = milliseconds;
  Timer1->setInterval(t_lag);
}

void Tfrm_kv1::set_table_name(const std::string& name) {
  Edit6->setText(QString::fromStdString(name));
  table1->set_table_name(Edit6->text().toStdString());
}
