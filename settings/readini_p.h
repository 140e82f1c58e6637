// Reading the program's own INI files at start-up. A settings, profile or
// list file that the program wrote is a few kilobytes, but users add keys and
// lists grow; reading a few megabytes costs milliseconds. Only a file far
// beyond any real one (whose parsing would stall start-up and take hundreds
// of megabytes) reads as unreadable: the defaults stay, and the file is then
// never saved over, because a save would replace what could not be read.
#pragma once

#include "support/ini.h"

#include <QFileInfo>

namespace varnello {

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
