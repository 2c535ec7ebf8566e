// The band above "go" that says what the window is doing: one line, which a
// long text (a deep path, a long error) would cut off at the band's edge.
// It is shortened in the middle instead, so that its start and its end (the
// file name, the counts) stay readable, and the whole text is its tooltip.
#pragma once

#include <QLabel>

class StatusBand : public QLabel {
  Q_OBJECT

 public:
  explicit StatusBand(QWidget* parent = nullptr);

  // Shows `text` as far as it fits; the tooltip has all of it.
  void say(const QString& text);
  // What the band paints: the text, shortened in the middle to its width.
  QString shown_text() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
