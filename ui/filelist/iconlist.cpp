/*
 * Keeps icons in the order they are added and returns each new icon's index. A file icon falls
 * back step by step: MIME icon, generic MIME icon, generic video icon, then the style's file icon.
 * Icon gives an empty icon for any index out of range.
 */
#include "ui/filelist/iconlist.h"

#include <QApplication>
#include <QMimeDatabase>
#include <QStyle>

namespace varnello::ui {

int TFileIconList::AddFileIcon(const QString& fileName)
{
    // MatchExtension looks only at the name, so the file is never opened and need not exist.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(mime.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(mime.genericIconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("video-x-generic"));
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    icons_.append(icon);
    return int(icons_.size()) - 1;
}

int TFileIconList::AddIconImage(const QVariant& icon)
{
    // A variant that does not hold an icon adds nothing and returns -1.
    if (!icon.canConvert<QIcon>())
        return -1;
    icons_.append(icon.value<QIcon>());
    return int(icons_.size()) - 1;
}

QIcon TFileIconList::Icon(int index) const
{
    return index >= 0 && index < icons_.size() ? icons_.at(index) : QIcon();
}

} // namespace varnello::ui
