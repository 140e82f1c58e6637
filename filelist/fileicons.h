// Icons of the file list rows. The list stores only an index into the grid's
// small-icon list; which picture a file type gets is the desktop's business,
// so the window supplies the pictures through IFileIconSource and this
// registry remembers, per extension, the index it got (or that there was none,
// so the desktop is asked once per extension).
#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

namespace varnello {

// Filled by the window: it owns the image list and knows the desktop's icons.
class IFileIconSource {
public:
    virtual ~IFileIconSource() = default;
    // Adds the desktop's small icon for this file's type to the image list;
    // the new index, or -1 when there is none.
    virtual int AddFileIcon(const QString& fileName) = 0;
    // Adds a picture the window holds (for example a QIcon in a QVariant);
    // the new index, or -1.
    virtual int AddIconImage(const QVariant& icon) = 0;
};

// The pseudo-extension of chapter rows.
inline const QString kChapterIconKey = QStringLiteral(".CHAPTER");

class TFileIcons {
public:
    explicit TFileIcons(IFileIconSource* source = nullptr);

    // Index for the file's extension; asks the source once per extension.
    int GetFileIconIndex(const QString& fName);
    // Registers a picture for an extension ("avi", ".AVI", ".CHAPTER"); without
    // a picture -1. An extension already known keeps its index.
    int AddIcon(const QString& Ext, const QVariant& Icon);
    // The stored index of an extension key (".AVI"), -1 when unknown.
    int IndexOf(const QString& key) const;

    // Upper-cased, trimmed extension with its dot ("" when the name has none).
    static QString ExtensionKey(const QString& fName);

private:
    IFileIconSource* FSource;
    QHash<QString, int> FIconList;
};

} // namespace varnello
