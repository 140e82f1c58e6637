/*
 * Remembers, per upper-cased extension, the image-list index the icon source returned, so each
 * extension reaches the source at most once. GetFileIconIndex and AddIcon share FIconList: a -1
 * entry records a missing icon, which GetFileIconIndex returns without asking again, while AddIcon
 * replaces it when a picture arrives. Exceptions from the source are swallowed and treated as -1.
 */
#include "filelist/fileicons.h"

#include "support/textutil.h"

#include <QFileInfo>

namespace varnello {

TFileIcons::TFileIcons(IFileIconSource* source) : FSource(source)
{
}

QString TFileIcons::ExtensionKey(const QString& fName)
{
    // Only the last component of the path is searched, so "dir.x/name" has no extension;
    // "a/Film.avi" gives ".AVI".
    const QString name = QFileInfo(fName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : UpperTrim(name.mid(dot));
}

int TFileIcons::GetFileIconIndex(const QString& fName)
{
    const QString key = ExtensionKey(fName);
    const auto it = FIconList.constFind(key);
    if (it != FIconList.constEnd())
        return it.value();
    // A failure is remembered, so a type without an icon is not asked for again.
    FIconList.insert(key, -1);
    if (!FSource)
        return -1;
    int index = -1;
    try {
        index = FSource->AddFileIcon(fName);
    } catch (...) {
        index = -1;
    }
    if (index < 0)
        return -1;
    FIconList.insert(key, index);
    return index;
}

int TFileIcons::AddIcon(const QString& Ext, const QVariant& Icon)
{
    if (!Icon.isValid() || Icon.isNull())
        return -1;
    QString key = UpperTrim(Ext);
    if (!key.startsWith(QLatin1Char('.')))
        key.prepend(QLatin1Char('.'));
    const auto it = FIconList.constFind(key);
    // An entry stored as -1 is replaced; a valid one is kept.
    if (it != FIconList.constEnd() && it.value() >= 0)
        return it.value();
    int index = -1;
    if (FSource) {
        try {
            index = FSource->AddIconImage(Icon);
        } catch (...) {
            index = -1;
        }
    }
    // Without a source -1 is stored, so a later call retries.
    FIconList.insert(key, index);
    return index;
}

int TFileIcons::IndexOf(const QString& key) const
{
    return FIconList.value(key, -1);
}

} // namespace varnello
