/*
 * Returns a named theme icon, or the style's standard picture when the theme has none. When no
 * theme, or only hicolor, is active, it sets Adwaita as the theme.
 */
#include "ui/mainwindow/icons.h"

#include <QApplication>

namespace varnello::ui {

QIcon ThemeIcon(const QString& themeName, QStyle::StandardPixmap fallback)
{
    if (QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    return QApplication::style()->standardIcon(fallback);
}

void ChooseIconTheme()
{
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
}

} // namespace varnello::ui
