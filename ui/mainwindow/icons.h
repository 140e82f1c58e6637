// Icons of the window's commands: the desktop's icon theme first, so the
// program looks like the rest of the desktop, and one of the toolkit's own
// pictures when the theme has none, so no button is ever blank.
#pragma once

#include <QIcon>
#include <QString>
#include <QStyle>

namespace varnello::ui {

// themeName: a freedesktop icon name ("list-add").
QIcon ThemeIcon(const QString& themeName, QStyle::StandardPixmap fallback);

// Without a desktop session Qt knows no theme; the one every desktop ships
// (Adwaita) is used then.
void ChooseIconTheme();

} // namespace varnello::ui
