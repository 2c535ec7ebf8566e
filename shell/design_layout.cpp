// Places the window's controls: the design's rectangles, moved down and
// stretched by what each horizontal band of the design gains or loses.
#include "design_layout.h"

#include <QWidget>
#include <QWidgetItem>
#include <algorithm>
#include <array>

namespace {

// A horizontal band of the design, from top to bottom (exclusive), that
// gives or takes height: the grids take what the window gains; when it is
// smaller than designed the gaps below the grids give way first, down to
// their least, then the grids.
struct Band {
  int top;
  int bottom;
  int least;
  bool grows;
  int height() const { return bottom - top; }
  int give() const { return height() - least; }
};

constexpr std::array<Band, 4> kBands{{
    {83, 217, 40, true},    // the name grid
    {240, 418, 40, true},   // the change-row grid
    {489, 512, 4, false},   // between "go" and "exit"
    {537, 576, 6, false},   // below "exit"
}};

// The least width: the boxes and grids keep at least this much of their
// design width.
constexpr int kWidthGiven = 140;

int total_give(bool grows) {
  int give = 0;
  for (const Band& band : kBands)
    if (band.grows == grows) give += band.give();
  return give;
}

// What each band gains (or, negative, loses) when the window is `extra`
// pixels higher than designed.
std::array<int, kBands.size()> band_changes(int extra) {
  std::array<int, kBands.size()> change{};
  // Growing: the grids share in proportion to their design heights.
  // Shrinking: the gaps give first, then the grids, each in proportion to
  // what it can give.
  auto share = [&](bool grows, int amount, auto weight) {
    int total = 0;
    for (const Band& band : kBands)
      if (band.grows == grows) total += weight(band);
    int given = 0;
    int last = -1;
    for (std::size_t i = 0; i < kBands.size(); ++i) {
      if (kBands[i].grows != grows || total == 0) continue;
      change[i] = amount * weight(kBands[i]) / total;
      given += change[i];
      last = static_cast<int>(i);
    }
    if (last >= 0) change[static_cast<std::size_t>(last)] += amount - given;
  };
  if (extra >= 0) {
    share(true, extra, [](const Band& band) { return band.height(); });
    return change;
  }
  const int from_gaps = std::max(extra, -total_give(false));
  share(false, from_gaps, [](const Band& band) { return band.give(); });
  const int from_grids = std::max(extra - from_gaps, -total_give(true));
  share(true, from_grids, [](const Band& band) { return band.give(); });
  return change;
}

// Where the design's `y` lands: moved by all that the bands above it gained.
int placed_y(int y, const std::array<int, kBands.size()>& change) {
  int moved = y;
  for (std::size_t i = 0; i < kBands.size(); ++i)
    if (kBands[i].bottom <= y) moved += change[i];
  return moved;
}

}  // namespace

DesignLayout::DesignLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }

DesignLayout::~DesignLayout() {
  for (const Placed& placed : items_) delete placed.item;
}

void DesignLayout::add_widget(QWidget* widget, const QRect& design, Width width) {
  addChildWidget(widget);
  items_.append({new QWidgetItem(widget), design, width});
  invalidate();
}

void DesignLayout::addItem(QLayoutItem* item) { items_.append({item, item->geometry(), Width::kFixed}); }

QLayoutItem* DesignLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_[index].item : nullptr;
}

QLayoutItem* DesignLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  return items_.takeAt(index).item;
}

QSize DesignLayout::minimumSize() const {
  return {kDesignSize.width() - kWidthGiven, kDesignSize.height() - total_give(false) - total_give(true)};
}

void DesignLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const int wider = rect.width() - kDesignSize.width();
  const auto change = band_changes(rect.height() - kDesignSize.height());
  for (const Placed& placed : items_) {
    const int top = placed_y(placed.design.top(), change);
    const int bottom = placed_y(placed.design.top() + placed.design.height(), change);
    const int width = placed.design.width() + (placed.width == Width::kWidens ? wider : 0);
    const int left = placed.design.left() + (placed.width == Width::kMoves ? wider : 0);
    const QRect placed_rect(rect.left() + left, rect.top() + top, std::max(width, 1), bottom - top);
    // Straight to the widget: an item would shrink a button to its size
    // hint and centre it, and the design gives buttons their own height.
    if (QWidget* widget = placed.item->widget()) widget->setGeometry(placed_rect);
    else placed.item->setGeometry(placed_rect);
  }
}
