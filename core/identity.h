// The program's identity texts: one place, so captions, profiles and
// warnings always name the program the same way.
#pragma once

#include <QString>

namespace varnello {

inline const QString kProductName = QStringLiteral("Varnello");
inline const QString kProductVersion = QStringLiteral("1.3");
// The window title: name and version, nothing more.
inline const QString kAppTitle = QStringLiteral("Varnello 1.3");
inline const QString kPortableArchiveName = QStringLiteral("Varnello_PORTABLE.zip");
// The desktop launcher that stands in for a Windows shortcut.
inline const QString kDesktopShortcutName = QStringLiteral("Varnello.desktop");
// The application id: the installed launcher's name without ".desktop", the
// AppStream id and the icon's name in the icon theme (cmake/Install.cmake).
inline const QString kDesktopAppId = QStringLiteral("org.varnello.Varnello");

} // namespace varnello
