// The error log of a batch: one numbered entry per file that ffmpeg failed
// on, with the date and time, the file, the exit code and what the tool said
// (its harmless messages removed). The log lives in memory until the next
// batch or until the user clears it; the error window shows it and saves it
// as a text file on request. This model is what the window shows, so the
// batch driver and the tests need no window.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace varnello {

inline const QString kErrorLogFileName = QStringLiteral("Varnello_Errors.log");
inline const QString kErrorLogExtension = QStringLiteral("log");

class TErrorLog {
public:
    // Appends one entry stamped with the current local date and time in the
    // user's formats. number <= 0 leaves out the "Error # " heading.
    void AddErrorLogEntry(const QString& text, int number);
    // The same with a given moment and locale (short date, long time).
    void AddErrorLogEntry(const QString& text, int number, const QDateTime& when, const QLocale& locale);
    void ClearErrorLog();

    const QStringList& Lines() const { return lines_; }
    bool IsEmpty() const { return lines_.isEmpty(); }
    // Entries added since the log was last cleared.
    int EntryCount() const { return entryCount_; }
    // Every line ended by CR LF, as the saved file holds it.
    QString Text() const;
    // Writes Text() as UTF-8 without byte-order mark, atomically: a failed
    // save leaves an existing file as it was.
    bool SaveToFile(const QString& fileName) const;

private:
    QStringList lines_;
    int entryCount_ = 0;
};

// The text the batch driver passes for a failed file: the file line, the exit
// code line and every line of the filtered tool output. rowIndex is 0-based.
QString ErrorLogEntryText(int rowIndex, const QString& inputPath, quint32 exitCode, const QStringList& output);

// The entry for a file that was not converted for a reason of its own
// output or settings, not of its input (the output could not be made,
// written or named; the time range holds nothing): the file line with the
// reason, then the output's name. Without the tool's output, which has
// nothing to say about it.
QString NotConvertedEntryText(int rowIndex, const QString& inputPath, const QString& outputPath, const QString& reason);

// The error window's caption after a batch with errors: "Errors (3)".
QString ErrorWindowCaption(const QString& errorsText, int errorCount);

} // namespace varnello
