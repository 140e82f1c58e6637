// Error log: the layout of its entries, clearing, and the saved text file.
#include "services/errorlog.h"
#include "testenv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <ostream>

using namespace varnello;

// Readable texts in failure messages.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The locale and moment are fixed so the date line comes out the same on every machine. The tests
// pass them to AddErrorLogEntry explicitly instead of relying on the system locale and the current
// time.
const QLocale kUsLocale(QLocale::English, QLocale::UnitedStates);
const QDateTime kWhen(QDate(2026, 3, 7), QTime(21, 5, 4));
const QString kDateLine = QStringLiteral("Date & Time: 3/7/26 / 9:05:04 PM");
// Each entry closes with this 69-dash rule, which is distinct from the 10-dash rule that sits
// under a numbered heading.
const QString kRule69 = QString(69, '-');

// A failed read returns a marker text rather than an empty array, so a missing file cannot pass
// for the empty-log result checked at the end of the save test.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

} // namespace

TEST(ErrorLog, TwoFailedFilesGiveTwoNumberedEntries)
{
    TErrorLog log;
    // The heading number comes from the second argument. The first argument of ErrorLogEntryText
    // is a zero-based file index, so 0 prints as "File no 1" here and 3 prints as "File no 4"
    // below.
    log.AddErrorLogEntry(ErrorLogEntryText(0, "/media/a.avi", 1, {"a.avi: Invalid data", "Conversion failed!"}), 1,
                         kWhen, kUsLocale);
    // The largest 32-bit unsigned exit code prints as 4294967295, not as -1, and an empty output
    // list adds no lines.
    log.AddErrorLogEntry(ErrorLogEntryText(3, "/media/b c.mkv", 4294967295u, {}), 2, kWhen, kUsLocale);
    const QStringList expected{
        "Error # 1",
        "----------",
        kDateLine,
        "File no 1 \"/media/a.avi\" is probably damaged!",
        "ExitCode: 1",
        "a.avi: Invalid data",
        "Conversion failed!",
        kRule69,
        "Error # 2",
        "----------",
        kDateLine,
        "File no 4 \"/media/b c.mkv\" is probably damaged!", // empty output: file and exit code lines stay
        "ExitCode: 4294967295",
        kRule69,
    };
    EXPECT_EQ(log.Lines(), expected);
    EXPECT_EQ(log.EntryCount(), 2);
    // The caption is the title followed by the entry count in parentheses.
    EXPECT_EQ(ErrorWindowCaption("Errors", log.EntryCount()), "Errors (2)");
}

TEST(ErrorLog, EntryWithoutNumberHasNoHeading)
{
    // Zero and negative numbers both mean no heading, so the entry starts at the date line. The
    // CRLF in the text splits it into two lines.
    for (const int number : {0, -1}) {
        TErrorLog log;
        log.AddErrorLogEntry("one\r\ntwo", number, kWhen, kUsLocale);
        EXPECT_EQ(log.Lines(), (QStringList{kDateLine, "one", "two", kRule69})) << number;
    }
}

TEST(ErrorLog, DateAndTimeFollowTheUserFormatsWithoutZone)
{
    TErrorLog log;
    // The German locale gives its own short date and 24-hour time without any zone. Index 2 is the
    // date line, after the heading and the 10-dash rule.
    log.AddErrorLogEntry("x", 1, kWhen, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(log.Lines().at(2), "Date & Time: 07.03.26 / 21:05:04");
    // The current moment in the system's formats still gives one line of the same form.
    log.AddErrorLogEntry("x", 2);
    // Index 7 follows from the layout: the first entry takes five lines (heading, rule, date, "x",
    // closing rule), and the second entry's heading and rule add two more.
    EXPECT_TRUE(log.Lines().at(7).startsWith("Date & Time: "));
    EXPECT_TRUE(log.Lines().at(7).contains(" / "));
}

TEST(ErrorLog, ClearEmptiesTheLogAndTheCount)
{
    TErrorLog log;
    log.AddErrorLogEntry("x", 1, kWhen, kUsLocale);
    log.ClearErrorLog();
    EXPECT_TRUE(log.IsEmpty());
    EXPECT_EQ(log.EntryCount(), 0);
    // An entry added after clearing starts the text again, so its heading is the very first line.
    log.AddErrorLogEntry("y", 1, kWhen, kUsLocale);
    EXPECT_EQ(log.Lines().first(), "Error # 1");
}

TEST(ErrorLog, SaveWritesCrLfUtf8WithoutBomAtomically)
{
    testenv::TempDir dir;
    TErrorLog log;
    log.AddErrorLogEntry(ErrorLogEntryText(0, "/media/Müller – été.avi", 1, {"Fehler"}), 1, kWhen, kUsLocale);
    // The file already holds text, so the check below proves the save replaces it rather than
    // appending to it.
    const QString file = dir.write(kErrorLogFileName, "old content");
    ASSERT_TRUE(log.SaveToFile(file));
    // Every line, the last included, ends in CRLF. The expected bytes start straight with the
    // heading, so no byte-order mark may come before it, and the accented name must appear as
    // UTF-8.
    const QByteArray expected = QStringLiteral("Error # 1\r\n----------\r\n%1\r\n"
                                               "File no 1 \"/media/Müller – été.avi\" is probably damaged!\r\n"
                                               "ExitCode: 1\r\nFehler\r\n%2\r\n")
                                    .arg(kDateLine, kRule69)
                                    .toUtf8();
    EXPECT_EQ(ReadAll(file), expected);

    // A folder that does not exist: the save fails and reports it.
    EXPECT_FALSE(log.SaveToFile(dir.file("missing/errors.log")));

    // An empty log saves an empty file.
    TErrorLog empty;
    // Saving an empty log over the same path leaves a zero-byte file, not the previous entry.
    ASSERT_TRUE(empty.SaveToFile(file));
    EXPECT_EQ(ReadAll(file), QByteArray());
}
