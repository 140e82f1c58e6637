/*
 * Clears a file record and copies its path into and out of the fixed UTF-16 name array.
 */
#include "media/videoinfo.h"

namespace varnello {

void ClearVideoFileInfo(TVideoFileInfo& Info)
{
    // The default member values are the cleared state (chapter times -1).
    Info = TVideoFileInfo();
}

bool SetVideoFileName(TVideoFileInfo& Info, const QString& FileName)
{
    Info.FileName.fill(u'\0');
    // A path of 511 code units still leaves index 511 as the NUL; 512 or more is refused, and the
    // field is already empty.
    if (FileName.size() >= kFileNameCapacity)
        return false;
    const char16_t* src = reinterpret_cast<const char16_t*>(FileName.utf16());
    for (qsizetype i = 0; i < FileName.size(); ++i)
        Info.FileName[static_cast<size_t>(i)] = src[i];
    return true;
}

QString VideoFileName(const TVideoFileInfo& Info)
{
    qsizetype n = 0;
    while (n < kFileNameCapacity && Info.FileName[static_cast<size_t>(n)] != u'\0')
        ++n;
    return QString::fromUtf16(Info.FileName.data(), n);
}

} // namespace varnello
