// Reading the program's own INI files at start-up. A settings, profile or
// list file that the program wrote is a few kilobytes; anything beyond the
// limit below is not one of them, and parsing it would stall start-up, so it
// reads as unreadable and the defaults stay.
#pragma once

#include "support/ini.h"

#include <QFileInfo>

namespace varnello {

inline constexpr qint64 kMaxIniFileSize = 2 * 1024 * 1024;

// False, with an empty document, when the file is missing, unreadable or
// larger than kMaxIniFileSize.
inline bool LoadSmallIniFile(TIniFile& ini, const QString& fileName)
{
    const QFileInfo fi(fileName);
    if (!fi.isFile() || fi.size() > kMaxIniFileSize) {
        ini.Clear();
        return false;
    }
    return ini.LoadFromFile(fileName);
}

} // namespace varnello
