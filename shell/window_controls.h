// The window's controls, named as the design names them and placed where it
// puts them: the boxes, the two grids, the buttons, the labels, and the
// band and folder line above "go". The window is made of them (Tfrm_kv1
// derives from this), so that its handlers reach each control by its name.
#pragma once

#include "status_band.h"

class DataSource;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

// The main window's title, which every box of the program carries too.
inline constexpr char kWindowTitle[] = "Kelvane";

struct WindowControls {
  QPushButton* Button3 = nullptr;  // "db connect", hidden
  QLineEdit* Edit5 = nullptr;      // the database
  QTableView* DBGrid1 = nullptr;   // the file names
  QLineEdit* Edit6 = nullptr;      // the table
  QPushButton* Button4 = nullptr;  // "go"
  QTableView* DBGrid2 = nullptr;   // the rows of the file in work
  QPushButton* Button1 = nullptr;  // "exit"
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  StatusBand* progress_band = nullptr;   // progress in words, right above "go"
  QLabel* names_folder = nullptr;        // where relative file names are taken from
  QPushButton* names_folder_button = nullptr;  // ... and a way to take another
  // Beside the name list's title, shown for a table with a run column: the
  // run whose files the list shows and "go" applies.
  QLabel* run_label = nullptr;
  QComboBox* run_list = nullptr;
  // Beside the row list's title: "go" shows what would change and writes
  // nothing while it is ticked.
  QCheckBox* dry_run = nullptr;

  // Creates the controls on `window`, with its font, title and layout; the
  // grids show `names` and `rows`, marking their current rows.
  void lay_out(QWidget& window, DataSource* names, DataSource* rows);
};

// At any scale the whole window, frame included, fits the screen's free
// room: the layout gives the grids' height away first.
void fit_to_screen(QWidget& window);

