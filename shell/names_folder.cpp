// The folder line and its dialog.
#include "names_folder.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

// Shows the process's current folder in a label and offers a dialog for another one. It changes no
// folder itself: the pick goes out through chosen.
NamesFolder::NamesFolder(QLabel& label, QPushButton& button) : QObject(&label), label_(label) {
  QObject::connect(&button, &QPushButton::clicked, this, &NamesFolder::ask);
}

void NamesFolder::show_current() {
  const QString text = tr("relative names from %1").arg(QDir::toNativeSeparators(QDir::currentPath()));
  label_.setToolTip(text);
  // Elided to the label's width at this moment, so a resized label needs another call.
  label_.setText(label_.fontMetrics().elidedText(text, Qt::ElideMiddle, label_.width()));
}

void NamesFolder::ask() {
  if (!enabled_) return;
  emit chosen(
      QFileDialog::getExistingDirectory(label_.window(), tr("relative file names from"), QDir::currentPath()));
}
