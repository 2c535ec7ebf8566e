// The window Tfrm_kv1: its fixed layout, the handlers that forward to the
// database and editing cores, and the two waits of a rewrite that keep it
// painting (Timer1 and SEMAPHORE) while a run is in progress.
#include "kv_Unit1.h"

#include <QCloseEvent>
#include <QCompleter>
#include <QCoreApplication>
#include <QDropEvent>
#include <QEventLoop>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <iostream>

#include "database_choice.h"
#include "db_connect.h"
#include "design_values.h"
#include "error_report.h"
#include "file_rewrite.h"
#include "line_update.h"
#include "table_box_default.h"
#include "plan_check_error.h"
#include "restore_run.h"
#include "run_plan.h"
#include "run_rows.h"
#include "utf.h"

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
  // Long paths keep their start and their file name; the tooltip has it all.
  grid->setTextElideMode(Qt::ElideMiddle);
  grid->setWordWrap(false);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // Column titles in the window's font, not a highlighted one.
  grid->horizontalHeader()->setHighlightSections(false);
  grid->horizontalHeader()->setFont(parent->font());
  grid->verticalHeader()->setDefaultSectionSize(18);
  return grid;
}

// The room beside the row indicator and the scroll bar.
int widest_column(QTableView* grid) {
  const int scroll_bar = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
  return grid->width() - 2 * grid->frameWidth() - grid->verticalHeader()->sizeHint().width() - scroll_bar;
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
  // New rows get columns as wide as what they hold, but no wider than the
  // grid, so that long names are shortened rather than cut off at the edge;
  // the user can still resize.
  QObject::connect(source, &QAbstractItemModel::modelReset, grid, [grid] {
    grid->resizeColumnsToContents();
    const int widest = widest_column(grid);
    for (int column = 0; column < grid->model()->columnCount(); ++column) {
      if (grid->columnWidth(column) > widest) grid->setColumnWidth(column, widest);
    }
  });
}

// What the table box needs for a table name: brackets around one that is
// more than letters, digits and "_".
QStringList table_box_texts(const QStringList& names) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  QStringList texts;
  for (const QString& name : names) texts << (plain.match(name).hasMatch() ? name : "[" + name + "]");
  return texts;
}

QString application_title() {
  return QString::fromStdString(
      kelvane::application_title(QCoreApplication::applicationFilePath().toStdString()));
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

  // The table box completes the names of the chosen database's tables.
  table_names_ = new QStringListModel(this);
  auto* completer = new QCompleter(table_names_, Edit6);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  Edit6->setCompleter(completer);
  // A database file can be dropped anywhere on the window, the boxes too.
  setAcceptDrops(true);
  Edit5->installEventFilter(this);
  Edit6->installEventFilter(this);
}

void Tfrm_kv1::connect_handlers() {
  QObject::connect(Button3, &QPushButton::clicked, this, [this] { run_command(&Tfrm_kv1::Button3Click, Button3); });
  QObject::connect(Button4, &QPushButton::clicked, this, [this] { run_command(&Tfrm_kv1::Button4Click, Button4); });
  QObject::connect(Button1, &QPushButton::clicked, this, [this] { run_command(&Tfrm_kv1::Button1Click, Button1); });
  QObject::connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(Timer1); });
  follow_current_row(DBGrid1, DataSource1);
  follow_current_row(DBGrid2, DataSource2);
  QObject::connect(DataSource1, &DataSource::current_row_moved, this,
                   [this] { kelvane::run_guarded([this] { show_rows_of_chosen_file(); }); });
}

void Tfrm_kv1::run_command(Handler handler, QObject* sender) {
  kelvane::run_guarded([&] { (this->*handler)(sender); });
  // A close asked for during a run happens only now, when the run's error
  // or stop report has been confirmed, and once control is back in the
  // event loop.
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
  const kelvane::SequenceFlags flags = kelvane::apply_options(arguments_, *this);
  run_options_ = flags.run;
  exit_status_ = kelvane::kExitSuccess;
  Edit5->setText(QString::fromStdString(db_name));
  if (!flags.auto_run) {
    offer_table_names(kelvane::database_table_names(db_name));
    return;
  }
  perform_click(Button3);
  perform_click(Button4);
  if (!flags.stay_open) perform_click(Button1);
}

void Tfrm_kv1::Button3Click(QObject*) {
  exit_status_ = kelvane::kExitRunFailed;
  // A CSV file names its one table; the box shows it.
  if (auto name = kelvane::table_box_for_database(db_name, Edit5->text().toStdString(), Edit6->text().toStdString())) {
    set_table_name(*name);
  }
  kelvane::db_connect(db_name, Edit5->text().toStdString(), con_string, *access_con, *table1);
  QStringList names;
  for (const std::string& name : access_con->provider().table_names()) names << QString::fromStdString(name);
  offer_table_names(names);
  // A connect that a run makes is the run's first step: the run settles it.
  if (!run_in_progress_) exit_status_ = kelvane::kExitSuccess;
}

void Tfrm_kv1::Button4Click(QObject*) {
  // A second run inside the first would rewrite the file in work twice over.
  if (run_in_progress_) return;
  exit_status_ = kelvane::kExitRunFailed;
  set_run_in_progress(true);
  ScopeExit end_of_run([this] { set_run_in_progress(false); });
  plan_.clear();
  if (run_options_.restore) return restore_files();
  if (run_options_.dry_run) return show_plan();
  run_files();
  if (stop_requested_ && !kelvane::every_row_applied(files_begun_, file_count_)) {
    report_stopped_run();
    return;
  }
  exit_status_ = kelvane::kExitSuccess;
  show_progress(QString::fromStdString(kelvane::run_done_text(files_begun_)));
  // The grid stays on the run's last row; a file chosen next, even the one
  // in work, shows its rows as they are now.
  rows_shown_for_.clear();
}

// The run, with its change report written however it ends.
void Tfrm_kv1::run_files() { session().run(); }

// A dry run only shows: the file names above, the chosen file's plan below.
void Tfrm_kv1::show_plan() {
  session().dry_run([this](const kelvane::RunRecord& plan) {
    plan_ = plan;
    hq1->First();
    if (!plan_.empty()) {
      hq2->open_rows(kelvane::plan_row_set(plan_.front()));
      rows_shown_for_ = plan_.front().fname;
    }
    show_progress(tr("dry run: nothing written; %1 problems found").arg(kelvane::plan_problems(plan_).size()));
  });
  exit_status_ = kelvane::kExitSuccess;
}

void Tfrm_kv1::restore_files() {
  const bool list_only = run_options_.dry_run;
  session().restore([&](const std::vector<kelvane::RestoreOutcome>& outcomes) {
    show_progress(list_only ? tr("restore checked: %1 files").arg(outcomes.size())
                            : tr("restore finished: %1 files").arg(outcomes.size()));
  });
  exit_status_ = kelvane::kExitSuccess;
}

kelvane::RunSession Tfrm_kv1::session() {
  return kelvane::RunSession({*access_con, *hq1, *hq2}, *this, *this, run_options_, Timer1->interval() == 0,
                             std::cout, kelvane::report_error);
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

std::optional<std::u16string> Tfrm_kv1::line_update(std::u16string_view s, std::int32_t subnum,
                                                    std::u16string_view subcnt, kelvane::charset aelm) {
  return kelvane::line_update(s, subnum, subcnt, aelm);
}

void Tfrm_kv1::file_update(const std::string& fn, std::int32_t a_line, std::int32_t a_item,
                           std::u16string_view new_info, kelvane::charset cset) {
  kelvane::file_update(fn, a_line, a_item, new_info, cset, *this, kelvane::CodePage::windows_1252(),
                       run_options_.rewrite);
}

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
  if (asking_to_stop_ || stop_requested_) return;
  asking_to_stop_ = true;
  stop_requested_ = ask_to_stop();
  asking_to_stop_ = false;
}

bool Tfrm_kv1::ask_to_stop() {
  QMessageBox box(QMessageBox::Question, application_title(),
                  tr("The window closes when the run has ended.\n"
                     "Stop after the row in work instead? Every file stays whole; "
                     "the rows not yet applied are left undone."),
                  QMessageBox::Yes | QMessageBox::No, this);
  box.button(QMessageBox::Yes)->setText(tr("Stop"));
  box.button(QMessageBox::No)->setText(tr("Go on"));
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void Tfrm_kv1::report_stopped_run() {
  show_progress(tr("run stopped"));
  QMessageBox box(QMessageBox::Information, application_title(),
                  QString::fromStdString(kelvane::stopped_run_report(files_begun_, file_count_)),
                  QMessageBox::Ok, this);
  box.exec();
}

void Tfrm_kv1::set_run_in_progress(bool running) {
  run_in_progress_ = running;
  Button4->setEnabled(!running);
  DataSource1->set_locked(running);
  DataSource2->set_locked(running);
  if (running) {
    stop_requested_ = false;
    files_begun_.clear();
    file_count_ = 0;
  }
}

void Tfrm_kv1::show_progress(const QString& text) {
  progress_text_ = text;
  const QString shown =
      exit_requested_ && run_in_progress_ ? tr("closing after this run; %1").arg(text) : text;
  progress_label_->setText(shown);
  progress_label_->setToolTip(shown);
}

// Outside a run, the file chosen in the name list shows its change rows: a
// dry run's plan as it was made; otherwise the rows planned against the file
// as it is now, so that "now" shows each item's text or the row's problem.
void Tfrm_kv1::show_rows_of_chosen_file() {
  if (run_in_progress_ || DataSource1->DataSet() != hq1.get() || !access_con->Connected()) return;
  if (!hq1->Active() || hq1->Eof()) return;
  const std::string fname = hq1->FieldByName("fname").AsString();
  if (hq2->Active() && fname == rows_shown_for_) return;
  const std::size_t row = hq1->current_row().value_or(0);
  if (row < plan_.size()) {
    hq2->open_rows(kelvane::plan_row_set(plan_[row]));
  } else {
    const kelvane::FileRecord plan = kelvane::plan_file_rows(rows_of_file(row, fname), run_options_.rewrite);
    hq2->open_rows(kelvane::plan_row_set(plan, kelvane::PlanView::kNow));
  }
  rows_shown_for_ = fname;
}

// What the run read once is used again; only where it holds no rows for the
// file (after a restore, or a run that failed before reading them) is the
// table read, once, for all files.
kelvane::FileRows Tfrm_kv1::rows_of_file(std::size_t row, const std::string& fname) {
  if (row >= run_files_.size() || run_files_[row].fname != fname) {
    run_files_ = kelvane::read_run_rows(access_con->provider(), run_table_, run_options_.run_id).files;
  }
  for (const kelvane::FileRows& file : run_files_)
    if (file.fname == fname) return file;
  return {fname, {}, {}};
}

void Tfrm_kv1::choose_database(const QString& path) {
  if (run_in_progress_ || path.isEmpty()) return;
  db_name = path.toStdString();
  Edit5->setText(path);
  // The next run connects to the file chosen, not to the one open now.
  access_con->Close();
  offer_table_names(kelvane::database_table_names(db_name));
}

QStringList Tfrm_kv1::offered_table_names() const { return table_names_->stringList(); }

void Tfrm_kv1::offer_table_names(const QStringList& names) { table_names_->setStringList(table_box_texts(names)); }

bool Tfrm_kv1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit5 && event->type() == QEvent::MouseButtonDblClick) {
    if (!run_in_progress_) choose_database(kelvane::ask_for_database(this, Edit5->text()));
    return true;
  }
  if ((watched == Edit5 || watched == Edit6) && take_dropped_database(event)) return true;
  return QWidget::eventFilter(watched, event);
}

void Tfrm_kv1::dragEnterEvent(QDragEnterEvent* event) { take_dropped_database(event); }

void Tfrm_kv1::dragMoveEvent(QDragMoveEvent* event) { take_dropped_database(event); }

void Tfrm_kv1::dropEvent(QDropEvent* event) { take_dropped_database(event); }

// A drag that carries a local file is taken as the database; anything else
// goes where it would have gone.
bool Tfrm_kv1::take_dropped_database(QEvent* event) {
  const bool drag = event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove;
  if (!drag && event->type() != QEvent::Drop) return false;
  auto* drop = static_cast<QDropEvent*>(event);
  const QString file = kelvane::dropped_file(drop->mimeData());
  if (run_in_progress_ || file.isEmpty()) return false;
  drop->acceptProposedAction();
  if (!drag) choose_database(file);
  return true;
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

void Tfrm_kv1::wait_for_other_run(const std::filesystem::path& file) {
  progress_label_->setText(tr("waiting for another run on %1").arg(QString::fromStdString(file.string())));
  // Blocks like the pacing wait, with the window answering meanwhile.
  QEventLoop wait_loop;
  QTimer::singleShot(kOtherRunPoll, &wait_loop, &QEventLoop::quit);
  wait_loop.exec();
}

void Tfrm_kv1::connect_database() { perform_click(Button3); }

std::string Tfrm_kv1::table_name() {
  run_table_ = Edit6->text().toStdString();
  return run_table_;
}

void Tfrm_kv1::file_names_ready() { DataSource1->setDataSet(hq1.get()); }

void Tfrm_kv1::rows_read(const std::vector<kelvane::FileRows>& files) { run_files_ = files; }

void Tfrm_kv1::file_started(std::size_t file_number, std::size_t file_count, const std::string& fname,
                            std::size_t row_count) {
  rows_shown_for_ = fname;
  files_begun_.push_back({fname, 0, row_count});
  file_count_ = file_count;
  progress_file_ = tr("file %1 of %2: %3").arg(file_number).arg(file_count).arg(QString::fromStdString(fname));
  show_progress(progress_file_);
}

void Tfrm_kv1::row_started(std::size_t row_number, std::size_t row_count) {
  show_progress(tr("%1, row %2 of %3").arg(progress_file_).arg(row_number).arg(row_count));
}

void Tfrm_kv1::file_finished(const std::string&, std::size_t rows_applied) {
  if (!files_begun_.empty()) files_begun_.back().rows_applied = rows_applied;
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
