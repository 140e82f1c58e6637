/*
 * Cuts a text short just before the first match of a marker.
 */
#include "media/mediatext.h"

namespace varnello::mediatext {

QString CutBefore(const QString& s, const QString& what, Qt::CaseSensitivity cs)
{
    const qsizetype p = s.indexOf(what, 0, cs);
    // A match at position 0 gives an empty text.
    return p < 0 ? s : s.left(p);
}

} // namespace varnello::mediatext
