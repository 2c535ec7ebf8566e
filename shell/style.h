// Named looks for the whole application: style sheets that the executable
// carries, or that were loaded at run time.
#pragma once

#include <QString>

class QApplication;

namespace kelvane {

// Makes a style sheet known by name ahead of the embedded ones.
void load_style(const QString& name, const QString& style_sheet);
void unload_style(const QString& name);

// Applies the style whose name matches `name` without regard to case,
// looking among the loaded styles first, then the embedded ones. When there
// is none, reports "style not found" with the name and leaves the plain look.
bool try_set_style(QApplication& application, const QString& name);

}  // namespace kelvane
