// Building the window's controls at the design's places, and fitting the
// window to its screen.
#include "window_controls.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <algorithm>

#include "data_source.h"
#include "design_layout.h"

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

}  // namespace

void WindowControls::lay_out(QWidget& window, DataSource* names, DataSource* rows) {
  window.setWindowTitle(QString::fromLatin1(kWindowTitle));
  window.setFont(window_font());
  auto* layout = new DesignLayout(&window);
  using Width = DesignLayout::Width;
  auto place = [layout](QWidget* widget, const QRect& design, Width width = Width::kWidens) {
    widget->setGeometry(design);
    layout->add_widget(widget, design, width);
  };
  auto place_label = [&place](QLabel* label, int left, int top) {
    place(label, QRect(QPoint(left, top), label->sizeHint()), Width::kFixed);
  };

  Label1 = make_label(&window, "Label1", QStringLiteral("database"));
  Label2 = make_label(&window, "Label2", QStringLiteral("tablename"));
  Label3 = make_label(&window, "Label3", QStringLiteral("name list of destination  files"));
  Label4 = make_label(&window, "Label4", QStringLiteral("parm list of current destination  files"));
  Button3 = make_button(&window, "Button3", QStringLiteral("db connect"));
  Button3->hide();
  Edit5 = make_edit(&window, "Edit5", QObject::tr("database file: .mdb, .accdb, .sqlite, .csv"));
  DBGrid1 = make_grid(&window, "DBGrid1", names);
  Edit6 = make_edit(&window, "Edit6", QObject::tr("table"));
  Button4 = make_button(&window, "Button4", QStringLiteral("go"));
  DBGrid2 = make_grid(&window, "DBGrid2", rows);
  Button1 = make_button(&window, "Button1", QStringLiteral("exit"));
  progress_band = new StatusBand(&window);
  progress_band->setObjectName(QStringLiteral("progress"));
  names_folder = make_label(&window, "names_folder", QString());
  names_folder_button = make_button(&window, "choose_names_folder", QStringLiteral("..."));
  names_folder_button->setToolTip(QObject::tr("take relative file names from another folder"));
  run_label = make_label(&window, "run_label", QObject::tr("run"));
  run_list = new QComboBox(&window);
  run_list->setObjectName(QStringLiteral("run_list"));
  run_list->setToolTip(QObject::tr("the run whose files are listed below and that \"go\" applies"));
  dry_run = new QCheckBox(QObject::tr("dry run"), &window);
  dry_run->setObjectName(QStringLiteral("dry_run"));
  dry_run->setToolTip(QObject::tr("\"go\" shows what each row would change and writes nothing"));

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
  place(names_folder, QRect(48, 421, 265, 17));
  place(names_folder_button, QRect(317, 421, 28, 17), Width::kMoves);
  place(progress_band, QRect(48, 440, 289, 22));
  // Right of the grids' titles, flush with the grids' right edge.
  place(run_label, QRect(QPoint(227, 64), run_label->sizeHint()), Width::kMoves);
  place(run_list, QRect(250, 60, 95, 21), Width::kMoves);
  place(dry_run, QRect(265, 221, 80, 17), Width::kMoves);
  window.resize(DesignLayout::kDesignSize);
  layout->activate();

  QWidget::setTabOrder(Button3, Edit5);
  QWidget::setTabOrder(Edit5, DBGrid1);
  QWidget::setTabOrder(DBGrid1, Edit6);
  QWidget::setTabOrder(Edit6, Button4);
  QWidget::setTabOrder(Button4, DBGrid2);
  QWidget::setTabOrder(DBGrid2, Button1);
  follow_current_row(DBGrid1, names);
  follow_current_row(DBGrid2, rows);
}

void fit_to_screen(QWidget& window) {
  const QScreen* shown_on = window.screen();
  if (!shown_on) return;
  const QRect room = shown_on->availableGeometry();
  const QSize frame = window.frameGeometry().size() - window.size();
  const QSize fitted = window.size().boundedTo(room.size() - frame).expandedTo(window.minimumSize());
  if (fitted != window.size()) window.resize(fitted);
  const QRect outer = window.frameGeometry();
  const int left = std::clamp(outer.left(), room.left(), std::max(room.left(), room.right() + 1 - outer.width()));
  const int top = std::clamp(outer.top(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height()));
  if (left != outer.left() || top != outer.top()) window.move(left, top);
}

