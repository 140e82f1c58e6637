// The pictures of the file list's icon column: one per file type, from the
// desktop's icon theme (by the file's MIME type), stored in the order the
// core's icon registry hands out indexes.
#pragma once

#include "filelist/fileicons.h"

#include <QIcon>
#include <QList>

namespace varnello::ui {

class TFileIconList : public IFileIconSource {
public:
    int AddFileIcon(const QString& fileName) override;
    int AddIconImage(const QVariant& icon) override;
    QIcon Icon(int index) const;

private:
    QList<QIcon> icons_;
};

} // namespace varnello::ui
