/*
 * Builds the batch error log as a list of text lines. Each entry gets an optional numbered
 * heading, a date and time stamp in the locale's formats, the caller's text split into lines, and
 * a dashed closing rule. Text joins the lines with CR LF. The free functions build the entry texts
 * that the batch driver passes in.
 */
#include "services/errorlog.h"

#include "support/ini.h"
#include "support/textutil.h"

namespace varnello {

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// The user's long time format without a time-zone name: on Windows the long
// time holds hours, minutes and seconds only, and a zone name would make the
// line depend on where the log was written.
QString LongTimeText(const QTime& time, const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString withoutZone;
    // Letters inside single quotes are literal text in a Qt time format, so a 't' between quotes
    // is kept; the quote characters themselves stay in the format.
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || c != QLatin1Char('t'))
            withoutZone += c;
    }
    // Dropping the zone letter from "h:mm:ss t" leaves "h:mm:ss " with a trailing space; the
    // result goes through TrimText before it is returned.
    return TrimText(time.toString(withoutZone));
}

} // namespace

void TErrorLog::AddErrorLogEntry(const QString& text, int number)
{
    AddErrorLogEntry(text, number, QDateTime::currentDateTime(), QLocale::system());
}

void TErrorLog::AddErrorLogEntry(const QString& text, int number, const QDateTime& when, const QLocale& locale)
{
    if (number > 0) {
        lines_.append(QStringLiteral("Error # ") + QString::number(number));
        lines_.append(QString(10, QLatin1Char('-')));
    }
    lines_.append(QStringLiteral("Date & Time: ") + locale.toString(when.date(), QLocale::ShortFormat) +
                  QStringLiteral(" / ") + LongTimeText(when.time(), locale));
    lines_.append(SplitTextLines(text));
    lines_.append(QString(69, QLatin1Char('-')));
    // The count grows for every entry, including those added with number <= 0 and no heading.
    ++entryCount_;
}

void TErrorLog::ClearErrorLog()
{
    lines_.clear();
    entryCount_ = 0;
}

QString TErrorLog::Text() const
{
    QString text;
    for (const QString& line : lines_)
        text += line + kLineBreak;
    return text;
}

bool TErrorLog::SaveToFile(const QString& fileName) const
{
    return WriteFileAtomic(fileName, Text().toUtf8());
}

QString ErrorLogEntryText(int rowIndex, const QString& inputPath, quint32 exitCode, const QStringList& output)
{
    // rowIndex is 0-based, so the first row reads "File no 1".
    QString text = QStringLiteral("File no ") + QString::number(rowIndex + 1) + QStringLiteral(" \"") + inputPath +
                   QStringLiteral("\" is probably damaged!") + kLineBreak + QStringLiteral("ExitCode: ") +
                   QString::number(exitCode) + kLineBreak;
    for (const QString& line : output)
        text += line + kLineBreak;
    return text;
}

QString NotConvertedEntryText(int rowIndex, const QString& inputPath, const QString& outputPath, const QString& reason)
{
    return QStringLiteral("File no ") + QString::number(rowIndex + 1) + QStringLiteral(" \"") + inputPath +
           QStringLiteral("\" was not converted: ") + reason + kLineBreak + QStringLiteral("Output: ") + outputPath;
}

QString ErrorWindowCaption(const QString& errorsText, int errorCount)
{
    return errorsText + QStringLiteral(" (") + QString::number(errorCount) + QLatin1Char(')');
}

} // namespace varnello
