// The status band: one line, shortened in the middle, whole in its tooltip.
#include "status_band.h"

#include <QPainter>
#include <QStyle>

StatusBand::StatusBand(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
  // A band this wide must never make the window wider: its text is shortened.
  setMinimumWidth(1);
  setSizePolicy(QSizePolicy::Ignored, sizePolicy().verticalPolicy());
}

void StatusBand::say(const QString& text) {
  setText(text);
  setToolTip(text);
}

QString StatusBand::shown_text() const {
  return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

// QLabel paints its text clipped at the edge; the band paints it shortened.
void StatusBand::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawFrame(&painter);
  const Qt::Alignment aligned = QStyle::visualAlignment(layoutDirection(), alignment());
  style()->drawItemText(&painter, contentsRect(), static_cast<int>(aligned.toInt()), palette(), isEnabled(),
                        shown_text(), foregroundRole());
}
