// Finding a style sheet among the embedded ones by the display name in its
// first line, and applying it to the whole application.
#include "style.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <stdexcept>

#include "error_report.h"

namespace kelvane {
namespace {

// Embedded styles carry their display name in their first line:
// "/* style: Slate Classico */".
const QString kStyleFolder = QStringLiteral(":/styles");
const QString kNameTag = QStringLiteral("/* style:");

QMap<QString, QString>& loaded_styles() {
  static QMap<QString, QString> styles;
  return styles;
}

QString embedded_style_name(const QString& style_sheet) {
  const QString first_line = style_sheet.section(QLatin1Char('\n'), 0, 0).trimmed();
  if (!first_line.startsWith(kNameTag) || !first_line.endsWith(QStringLiteral("*/"))) return {};
  return first_line.mid(kNameTag.size(), first_line.size() - kNameTag.size() - 2).trimmed();
}

QString find_embedded_style(const QString& name) {
  QDirIterator resources(kStyleFolder);
  while (resources.hasNext()) {
    QFile file(resources.next());
    if (!file.open(QIODevice::ReadOnly)) continue;
    QString style_sheet = QString::fromUtf8(file.readAll());
    if (embedded_style_name(style_sheet).compare(name, Qt::CaseInsensitive) == 0) return style_sheet;
  }
  return {};
}

QString find_style(const QString& name) {
  for (auto style = loaded_styles().cbegin(); style != loaded_styles().cend(); ++style) {
    if (style.key().compare(name, Qt::CaseInsensitive) == 0) return style.value();
  }
  return find_embedded_style(name);
}

}  // namespace

void load_style(const QString& name, const QString& style_sheet) {
  loaded_styles().insert(name, style_sheet);
}

void unload_style(const QString& name) { loaded_styles().remove(name); }

bool try_set_style(QApplication& application, const QString& name) {
  const QString style_sheet = find_style(name);
  if (style_sheet.isEmpty()) {
    report_error(std::make_exception_ptr(
        std::runtime_error("style not found: \"" + name.toStdString() + "\"")));
    return false;
  }
  application.setStyleSheet(style_sheet);
  return true;
}

}  // namespace kelvane
