// Small readers the media parsers share beyond the program-wide text helpers
// of support/textutil.h: cutting a text before a marker, and limiting a value
// to the range of its field.
#pragma once

#include <QString>

#include <cstdint>
#include <limits>

namespace varnello::mediatext {

// v limited to the range of T.
template <typename T> T ClampTo(int64_t v)
{
    if (v < static_cast<int64_t>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (v > static_cast<int64_t>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

// Text up to (not including) the first occurrence of what; all of s when absent.
QString CutBefore(const QString& s, const QString& what, Qt::CaseSensitivity cs = Qt::CaseSensitive);

} // namespace varnello::mediatext
