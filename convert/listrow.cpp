/*
 * Builds a row's input path from the full-path cell, or else from the directory and trimmed name
 * cells, with a doubled slash made single.
 */
#include "convert/listrow.h"

#include "support/textutil.h"

namespace varnello {

QString RowInputPath(const TListRowInfo& row)
{
    if (!row.FullFileName.isEmpty())
        return row.FullFileName;
    const QString name = TrimText(row.FileName);
    if (row.Directory.isEmpty())
        return name;
    QString path = row.Directory + QLatin1Char('/') + name;
    path.replace(QStringLiteral("//"), QStringLiteral("/"));
    return path;
}

} // namespace varnello
