// For the window's tests: a scratch folder as the current folder, the error
// reports recorded instead of shown, a window made from options as the
// program makes it, its controls found by name and clicked as a user would,
// and reading and clicking the grids.
#pragma once

#include <QDir>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "error_report.h"
#include "kv_Unit1.h"

namespace kelvane::testing {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.isValid());
    previous_dir_ = QDir::currentPath();
    QDir::setCurrent(scratch_.path());
    kelvane::set_error_report_sink([this](const std::string& text) { reports_.push_back(text); });
  }
  void TearDown() override {
    kelvane::set_error_report_sink({});
    QDir::setCurrent(previous_dir_);
  }

  std::filesystem::path dir() const { return std::filesystem::path(scratch_.path().toStdString()); }

  // Built as start-up does, the options read and the sequence run, but not
  // shown.
  std::unique_ptr<Tfrm_kv1> window_with(const std::vector<std::string>& arguments) {
    auto window = std::make_unique<Tfrm_kv1>(kelvane::read_command_line(arguments));
    window->start_sequence();
    return window;
  }

  QTemporaryDir scratch_;
  QString previous_dir_;
  std::vector<std::string> reports_;
};

// The window's control of that object name.
template <typename Control = QWidget>
Control* control(const QWidget& window, const char* name) {
  auto* found = window.findChild<Control*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// A click of the mouse on the button of that name.
inline void click(const QWidget& window, const char* name) {
  if (auto* button = control<QPushButton>(window, name)) QTest::mouseClick(button, Qt::LeftButton);
}

inline std::string cell(QTableView* grid, int row, int column) {
  return grid->model()->index(row, column).data().toString().toStdString();
}

inline std::vector<std::string> column_texts(QTableView* grid, int column) {
  std::vector<std::string> texts;
  for (int row = 0; row < grid->model()->rowCount(); ++row) texts.push_back(cell(grid, row, column));
  return texts;
}

// Clicks the row that holds `text` in the grid's first column.
inline void choose_row(QTableView* grid, const std::string& text) {
  const std::vector<std::string> texts = column_texts(grid, 0);
  const auto found = std::find(texts.begin(), texts.end(), text);
  ASSERT_NE(found, texts.end()) << text;
  grid->selectionModel()->setCurrentIndex(grid->model()->index(int(found - texts.begin()), 0),
                                          QItemSelectionModel::ClearAndSelect);
}

}  // namespace kelvane::testing
