// The window's layout: every control where the design puts it at the design
// size, and at any other size the two grids taking the room gained or lost,
// the gaps below them giving way first when the window is smaller, so that
// "go", "exit" and the status line stay in view.
#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

class DesignLayout : public QLayout {
 public:
  // The size every design rectangle is given for.
  static constexpr QSize kDesignSize{383, 576};

  // How a control follows the window's width: it stays as designed, widens
  // (keeping its right margin), or moves (keeping its width and right margin).
  enum class Width { kFixed, kWidens, kMoves };

  explicit DesignLayout(QWidget* parent);
  ~DesignLayout() override;

  // Places `widget` at `design` in the design size.
  void add_widget(QWidget* widget, const QRect& design, Width width);

  void addItem(QLayoutItem* item) override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QSize sizeHint() const override { return kDesignSize; }
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

 private:
  struct Placed {
    QLayoutItem* item;
    QRect design;
    Width width;
  };
  QList<Placed> items_;
};
