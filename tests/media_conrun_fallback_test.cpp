// Stand-in for the console runner while its implementation is not in this
// branch: weak definitions, so the real runner replaces them as soon as it is
// linked. Remove this file once process/conrun.cpp exists.
#include "process/conrun.h"

#include <QProcess>
#include <QRegularExpression>

namespace varnello {

// Splits a command line into arguments at spaces and tabs outside double quotes. A run of
// backslashes is kept literally unless a quote follows it. Before a quote, 2n backslashes give n
// backslashes and the quote then toggles quoting, while 2n+1 give n backslashes and a literal
// quote. For example, a\\"b c" yields the single argument a\b c.
__attribute__((weak)) QStringList SplitCommandLine(const QString& commandLine)
{
    QStringList args;
    QString cur;
    // any marks that the current argument has begun, so "" yields an empty argument while a run of
    // blanks yields none.
    bool inQuotes = false, any = false;
    const qsizetype n = commandLine.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = commandLine.at(i);
        if (c == QLatin1Char('\\')) {
            qsizetype j = i;
            while (j < n && commandLine.at(j) == QLatin1Char('\\'))
                ++j;
            const qsizetype count = j - i;
            if (j < n && commandLine.at(j) == QLatin1Char('"')) {
                cur += QString(count / 2, QLatin1Char('\\'));
                if (count % 2) {
                    cur += QLatin1Char('"');
                    // Setting i to j consumes the escaped quote here. The other branch leaves i on
                    // the last backslash, so the loop's ++i hands the quote to the quote branch.
                    i = j;
                } else {
                    i = j - 1;
                }
            } else {
                cur += QString(count, QLatin1Char('\\'));
                i = j - 1;
            }
            any = true;
        } else if (c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
            any = true;
        } else if ((c == QLatin1Char(' ') || c == QLatin1Char('\t')) && !inQuotes) {
            if (any)
                args << cur;
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any)
        args << cur;
    return args;
}

__attribute__((weak)) QString QuoteFileName(const QString& fileName)
{
    QString out = QStringLiteral("\"");
    int slashes = 0;
    for (const QChar c : fileName) {
        if (c == QLatin1Char('\\')) {
            ++slashes;
            continue;
        }
        if (c == QLatin1Char('"')) {
            out += QString(slashes * 2 + 1, QLatin1Char('\\'));
            out += c;
        } else {
            out += QString(slashes, QLatin1Char('\\'));
            out += c;
        }
        slashes = 0;
    }
    out += QString(slashes * 2, QLatin1Char('\\'));
    return out + QLatin1Char('"');
}

// Runs the tool with stdout and stderr merged and params split by SplitCommandLine. If the start
// fails, Started stays false and ErrorText holds the reason. Otherwise it waits up to 60 s,
// decodes the output as UTF-8 and appends each non-empty line, split at CRLF, CR or LF. The state,
// the last string and the number are not used.
__attribute__((weak)) TConsoleRunResult RunConsoleProcess(TProcessState&, const QString& exePath, const QString& params,
                                                          QStringList* outputLog, const QString&, quint16)
{
    TConsoleRunResult r;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(exePath, SplitCommandLine(params));
    if (!p.waitForStarted()) {
        r.ErrorText = p.errorString();
        return r;
    }
    r.Started = true;
    // Closing stdin gives a tool that reads input an end of input at once, instead of waiting.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    const QString text = QString::fromUtf8(p.readAll());
    if (outputLog)
        for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
            if (!line.isEmpty())
                outputLog->append(line);
    r.ExitCode = static_cast<quint32>(p.exitCode());
    return r;
}

} // namespace varnello
