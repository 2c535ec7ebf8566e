// Feeds a grid from a dataset: its rows and columns, and a row indicator
// that marks the dataset's current row.
#pragma once

#include <QAbstractTableModel>

#include "dataset.h"

class DataSource : public QAbstractTableModel, private kelvane::DataSetListener {
  Q_OBJECT

 public:
  explicit DataSource(kelvane::DataSet* data_set, QObject* parent = nullptr);
  ~DataSource() override;

  kelvane::DataSet* DataSet() const { return data_set_; }
  void setDataSet(kelvane::DataSet* data_set);

  // While locked, the grid cannot move the dataset's current row.
  void set_locked(bool locked) { locked_ = locked; }
  // A row chosen in the grid becomes the dataset's current row.
  void select_row(int row);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 signals:
  // The dataset's current row moved, or nothing is current (-1).
  void current_row_moved(int row);

 private:
  void rows_changed() override;
  void current_row_changed() override;
  int current_row() const;

  kelvane::DataSet* data_set_ = nullptr;
  int shown_current_row_ = -1;
  bool locked_ = false;
};
