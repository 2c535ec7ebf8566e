// The window Tfrm_kv1: its layout, the handlers that forward to the run
// controller, and what the window does while a run is in progress.
#include "kv_Unit1.h"

#include <QCloseEvent>
#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <functional>

#include "database_choice.h"
#include "database_errors.h"
#include "design_layout.h"
#include "db_connect.h"
#include "design_values.h"
#include "error_report.h"
#include "table_box_default.h"

Tfrm_kv1* frm_kv1 = nullptr;
std::string db_name;
std::string con_string;

namespace {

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

QLabel* make_label(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

QPushButton* make_button(QWidget* parent, const char* name, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

// Empty, with a grey hint of what it takes.
QLineEdit* make_edit(QWidget* parent, const char* name, const QString& hint) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setPlaceholderText(hint);
  return edit;
}

QTableView* make_grid(QWidget* parent, const char* name, DataSource* source) {
  auto* grid = new QTableView(parent);
  grid->setObjectName(QString::fromLatin1(name));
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

// The text a table box completion puts in the box; the list shows more.
constexpr int kBoxTextRole = Qt::UserRole + 1;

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
      kelvane::application_title(kelvane::started_as()));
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
  waits_ = std::make_unique<EventLoopWaits>(*Timer1, SEMAPHORE, [this](const std::filesystem::path& file) {
    progress_label_->setText(tr("waiting for another run on %1").arg(QString::fromStdString(file.string())));
  });
  run_ = new kelvane::RunController(*access_con, *hq1, *hq2, *waits_,
                                    {[this] { perform_click(Button3); }, [this] { return table_for_run(); }},
                                    this);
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
  auto* layout = new DesignLayout(this);
  using Width = DesignLayout::Width;
  auto place = [layout](QWidget* widget, const QRect& design, Width width = Width::kWidens) {
    widget->setGeometry(design);
    layout->add_widget(widget, design, width);
  };
  auto place_label = [&place](QLabel* label, int left, int top) {
    place(label, QRect(QPoint(left, top), label->sizeHint()), Width::kFixed);
  };

  Label1 = make_label(this, "Label1", QStringLiteral("database"));
  Label2 = make_label(this, "Label2", QStringLiteral("tablename"));
  Label3 = make_label(this, "Label3", QStringLiteral("name list of destination  files"));
  Label4 = make_label(this, "Label4", QStringLiteral("parm list of current destination  files"));
  Button3 = make_button(this, "Button3", QStringLiteral("db connect"));
  Button3->hide();
  Edit5 = make_edit(this, "Edit5", tr("database file: .mdb, .accdb, .sqlite, .csv"));
  DBGrid1 = make_grid(this, "DBGrid1", DataSource1);
  Edit6 = make_edit(this, "Edit6", tr("table"));
  Button4 = make_button(this, "Button4", QStringLiteral("go"));
  DBGrid2 = make_grid(this, "DBGrid2", DataSource2);
  Button1 = make_button(this, "Button1", QStringLiteral("exit"));
  // Progress in words, right above "go".
  progress_label_ = make_label(this, "progress", QString());
  // Where relative file names are taken from, and a way to take another.
  folder_label_ = make_label(this, "names_folder", QString());
  folder_button_ = make_button(this, "choose_names_folder", QStringLiteral("..."));
  folder_button_->setToolTip(tr("take relative file names from another folder"));

  place_label(Label1, 27, 8);
  place_label(Label2, 27, 37);
  place_label(Label3, 27, 64);
  place_label(Label4, 27, 223);
  place(Button3, QRect(48, 416, 289, 25));
  place(Edit5, QRect(82, 8, 265, 21));
  place(DBGrid1, QRect(48, 83, 297, 134));
  place(Edit6, QRect(82, 35, 265, 21));
  place(Button4, QRect(48, 464, 289, 25));
  // The change-row grid reaches down to the folder and status lines, which
  // stand right above "go": no empty band in between.
  place(DBGrid2, QRect(48, 240, 297, 178));
  place(Button1, QRect(48, 512, 289, 25));
  place(folder_label_, QRect(48, 421, 265, 17));
  place(folder_button_, QRect(317, 421, 28, 17), Width::kMoves);
  place(progress_label_, QRect(48, 440, 289, 22));
  resize(DesignLayout::kDesignSize);
  layout->activate();

  setTabOrder(Button3, Edit5);
  setTabOrder(Edit5, DBGrid1);
  setTabOrder(DBGrid1, Edit6);
  setTabOrder(Edit6, Button4);
  setTabOrder(Button4, DBGrid2);
  setTabOrder(DBGrid2, Button1);

  // The table box completes the names of the chosen database's tables, in
  // the box's own font.
  table_names_ = new QStandardItemModel(this);
  auto* completer = new QCompleter(table_names_, Edit6);
  // The list shows a link as such; choosing it puts only its name in the box.
  completer->setCompletionRole(kBoxTextRole);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  completer->popup()->setFont(Edit6->font());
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
  QObject::connect(folder_button_, &QPushButton::clicked, this, &Tfrm_kv1::choose_names_folder);
  follow_current_row(DBGrid1, DataSource1);
  follow_current_row(DBGrid2, DataSource2);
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
  const kelvane::SequenceFlags flags = kelvane::apply_options(arguments_, *this);
  run_->set_options(flags.run);
  names_follow_database_ = flags.run.names_from_database_folder;
  exit_status_ = kelvane::kExitSuccess;
  // "?" is no database chosen: the box stays empty, showing its hint.
  if (db_name != "?") Edit5->setText(QString::fromStdString(db_name));
  if (names_follow_database_) take_names_from_database_folder(db_name);
  if (!flags.auto_run) {
    offer_tables_of(db_name, false);
    return;
  }
  perform_click(Button3);
  perform_click(Button4);
  if (!flags.stay_open) perform_click(Button1);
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
    if (tables.size() == 1) set_table_name(table_box_texts(kelvane::table_names_of(tables)).front().toStdString());
    if (tables.size() > 1) throw kelvane::DatabaseError(kelvane::no_table_message(path, tables));
  }
  kelvane::db_connect(db_name, Edit5->text().toStdString(), con_string, *access_con, *table1);
  offer_table_names(access_con->provider().table_list());
  // A connect that a run makes is the run's first step: the run settles it.
  if (!run_in_progress_) exit_status_ = kelvane::kExitSuccess;
}

// The table box's text, which a run needs: with none, the run cannot start.
std::string Tfrm_kv1::table_for_run() {
  if (Edit6->text().isEmpty()) {
    throw kelvane::DatabaseError(kelvane::no_table_message(db_name, access_con->provider().table_list()));
  }
  return Edit6->text().toStdString();
}

void Tfrm_kv1::Button4Click(QObject*) {
  // A second run inside the first would rewrite the file in work twice over.
  if (run_in_progress_) return;
  exit_status_ = kelvane::kExitRunFailed;
  bool whole = false;
  {
    set_run_in_progress(true);
    ScopeExit end_of_run([this] { set_run_in_progress(false); });
    whole = run_->go();
  }
  if (!run_->options().dry_run) {
    // The grid stays on the run's last file, now showing its rows as they are
    // now; so does a file chosen next, even the one that was in work. The run
    // leaves the name query past its end: back onto that last file.
    if (hq1->Active() && hq1->Eof() && hq1->current_row()) hq1->move_to(*hq1->current_row());
    rows_shown_for_.clear();
    show_rows_of_chosen_file();
  }
  if (!whole) return report_stopped_run();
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
  if (ask_to_stop()) run_->request_stop();
  asking_to_stop_ = false;
}

// Plain words on both buttons: a check or cross icon would say which
// answer is "right", and neither is.
bool Tfrm_kv1::ask_to_stop() {
  QMessageBox box(QMessageBox::Question, application_title(),
                  tr("The window closes when the run has ended.\n"
                     "Stop after the row in work instead? Every file stays whole; "
                     "the rows not yet applied are left undone."),
                  QMessageBox::NoButton, this);
  QPushButton* stop = box.addButton(tr("Stop"), QMessageBox::AcceptRole);
  stop->setObjectName(QStringLiteral("stop"));
  QPushButton* go_on = box.addButton(tr("Go on"), QMessageBox::RejectRole);
  go_on->setObjectName(QStringLiteral("go_on"));
  box.setDefaultButton(go_on);
  box.setEscapeButton(go_on);
  box.exec();
  return box.clickedButton() == stop;
}

void Tfrm_kv1::report_stopped_run() {
  QMessageBox box(QMessageBox::Information, application_title(), QString::fromStdString(run_->stopped_report()),
                  QMessageBox::Ok, this);
  box.exec();
}

void Tfrm_kv1::set_run_in_progress(bool running) {
  run_in_progress_ = running;
  Button4->setEnabled(!running);
  DataSource1->set_locked(running);
  DataSource2->set_locked(running);
}

void Tfrm_kv1::show_progress(const QString& text) {
  progress_text_ = text;
  const QString shown =
      exit_requested_ && run_in_progress_ ? tr("closing after this run; %1").arg(text) : text;
  progress_label_->setText(shown);
  progress_label_->setToolTip(shown);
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

void Tfrm_kv1::choose_database(const QString& path) {
  if (run_in_progress_ || path.isEmpty()) return;
  db_name = path.toStdString();
  Edit5->setText(path);
  // The next run connects to the file chosen, not to the one open now.
  access_con->Close();
  if (names_follow_database_) take_names_from_database_folder(db_name);
  offer_tables_of(db_name, true);
}

// The tables of the database at `path` for the table box to complete; the
// box takes the only one where it is empty, or where the user has just
// chosen the database (`chosen`).
void Tfrm_kv1::offer_tables_of(const std::string& path, bool chosen) {
  const std::vector<kelvane::TableListing> tables = kelvane::database_tables(path);
  offer_table_names(tables);
  if (tables.size() == 1 && (Edit6->text().isEmpty() || chosen)) {
    set_table_name(table_box_texts(kelvane::table_names_of(tables)).front().toStdString());
  }
}

void Tfrm_kv1::take_names_from(const QString& folder) {
  if (run_in_progress_ || folder.isEmpty()) return;
  // A relative database path names a file in the old folder; it still does.
  const QString database = db_name == "?" ? Edit5->text() : QString::fromStdString(db_name);
  if (!database.isEmpty() && QFileInfo(database).isRelative()) {
    const QString absolute = QFileInfo(database).absoluteFilePath();
    if (db_name != "?") db_name = absolute.toStdString();
    Edit5->setText(absolute);
  }
  if (QDir::setCurrent(folder)) show_names_folder();
}

void Tfrm_kv1::take_names_from_database_folder(const std::string& path) {
  if (path.empty() || path == "?") return;
  take_names_from(QFileInfo(QString::fromStdString(path)).absolutePath());
}

void Tfrm_kv1::show_names_folder() {
  const QString text = tr("relative names from %1").arg(QDir::toNativeSeparators(QDir::currentPath()));
  folder_label_->setToolTip(text);
  folder_label_->setText(folder_label_->fontMetrics().elidedText(text, Qt::ElideMiddle, folder_label_->width()));
}

void Tfrm_kv1::choose_names_folder() {
  if (run_in_progress_) return;
  take_names_from(QFileDialog::getExistingDirectory(this, tr("relative file names from"), QDir::currentPath()));
}

// At any scale the whole window, frame included, fits the screen's free
// room: the layout gives the grids' height away first.
void Tfrm_kv1::fit_to_screen() {
  const QScreen* shown_on = screen();
  if (!shown_on) return;
  const QRect room = shown_on->availableGeometry();
  const QSize frame = frameGeometry().size() - size();
  const QSize fitted = size().boundedTo(room.size() - frame).expandedTo(minimumSize());
  if (fitted != size()) resize(fitted);
  const QRect outer = frameGeometry();
  const int left = std::clamp(outer.left(), room.left(), std::max(room.left(), room.right() + 1 - outer.width()));
  const int top = std::clamp(outer.top(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height()));
  if (left != outer.left() || top != outer.top()) move(left, top);
}

void Tfrm_kv1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  show_names_folder();
  fit_to_screen();
  // A window manager adds its frame only once the window is mapped.
  QTimer::singleShot(100, this, &Tfrm_kv1::fit_to_screen);
}

void Tfrm_kv1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  show_names_folder();
}

QStringList Tfrm_kv1::offered_table_names() const {
  QStringList texts;
  for (int row = 0; row < table_names_->rowCount(); ++row) texts << table_names_->item(row)->data(kBoxTextRole).toString();
  return texts;
}

void Tfrm_kv1::offer_table_names(const std::vector<kelvane::TableListing>& tables) {
  const QStringList texts = table_box_texts(kelvane::table_names_of(tables));
  table_names_->clear();
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const QString& text = texts[static_cast<int>(i)];
    auto* item = new QStandardItem(tables[i].note.empty() ? text : text + "  (" + QString::fromStdString(tables[i].note) + ")");
    item->setData(text, kBoxTextRole);
    table_names_->appendRow(item);
  }
}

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

void Tfrm_kv1::set_db_name(const std::string& path) { db_name = path; }

void Tfrm_kv1::set_t_lag(std::int32_t milliseconds) {
  t_lag = milliseconds;
  Timer1->setInterval(t_lag);
}

void Tfrm_kv1::set_table_name(const std::string& name) {
  Edit6->setText(QString::fromStdString(name));
  table1->set_table_name(Edit6->text().toStdString());
}
