// The reports on the command line, for scripts and bug reports:
//   varnello --tools-report        the tools report on standard output
//   varnello --info FILE...        the file information report of each file
// Neither needs a display. The program entry calls RunReportCommand before
// anything else; -1 means the arguments asked for no report and the normal
// start goes on.
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace varnello {

inline const QString kToolsReportSwitch = QStringLiteral("--tools-report");
inline const QString kInfoSwitch = QStringLiteral("--info");

// args: the command line without the program's name. The tool switches
// (-FFMPEG=, -FFPLAY=, -MEDIAINFO=, -TOOLS=) apply as in a normal start; the
// texts follow the language the program would choose. Reports go to out with
// LF line breaks; a file that cannot be read gets a message on err. Returns
// 0 when every report was written, 1 when a file could not be read (the
// others are still reported), 2 for "--info" without a file, and -1 when
// neither switch is present.
int RunReportCommand(const QStringList& args, std::FILE* out, std::FILE* err, const QString& programDir = QString(),
                     QLocale::Language systemLanguage = QLocale::system().language());

} // namespace varnello
