// The launcher and the AppStream file as a desktop reads them: "Open with"
// offers Varnello for every kind of file the list takes, and both say what
// the program writes.
#include "media/analysis.h"

#include <QFile>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace varnello;

namespace {

QString ReadSource(const char* relative)
{
    QFile f(QStringLiteral(VARNELLO_SOURCE_DIR "/") + QLatin1String(relative));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString DesktopKey(const QString& desktop, const QString& key)
{
    const QRegularExpression line(QStringLiteral("^") + key + QStringLiteral("=(.*)$"),
                                  QRegularExpression::MultilineOption);
    return line.match(desktop).captured(1);
}

const QString kDesktopFile = QStringLiteral("desktop/org.varnello.Varnello.desktop");

} // namespace

// Every extension the list takes whose type the MIME database knows is
// offered by the launcher under that type (or one it is an alias of).
TEST(DesktopEntry, MimeTypesCoverWhatTheListTakes)
{
    const QString desktop = ReadSource("desktop/org.varnello.Varnello.desktop");
    ASSERT_FALSE(desktop.isEmpty());
    const QStringList listed =
        DesktopKey(desktop, QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QSet<QString> offered(listed.begin(), listed.end());
    const QMimeDatabase db;
    int known = 0;
    for (const QString& ext : MediaExtensions()) {
        const QList<QMimeType> types = db.mimeTypesForFileName(QStringLiteral("clip.") + ext.toLower());
        if (types.isEmpty())
            continue;
        ++known;
        bool covered = false;
        for (const QMimeType& t : types) {
            QStringList names = t.aliases();
            names << t.name();
            for (const QString& n : names)
                covered = covered || offered.contains(n);
        }
        EXPECT_TRUE(covered) << "." << qPrintable(ext.toLower()) << " (" << qPrintable(types.first().name())
                             << ") is missing from MimeType";
    }
    EXPECT_GT(known, 20); // the database answered
}

// The launcher's comment and the AppStream description name every output
// format (the package test checks the package's description).
TEST(DesktopEntry, DescriptionsNameEveryOutputFormat)
{
    const QString desktop = ReadSource("desktop/org.varnello.Varnello.desktop");
    const struct {
        const char* where;
        QString text;
    } texts[] = {
        {"the launcher's Comment", DesktopKey(desktop, QStringLiteral("Comment"))},
        {"the AppStream description", ReadSource("desktop/org.varnello.Varnello.metainfo.xml")},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.where);
        ASSERT_FALSE(t.text.isEmpty());
        for (const char* format : {"MP3", "WAV", "FLAC", "Opus", "AAC", "Ogg Vorbis", "original audio stream"})
            EXPECT_TRUE(t.text.contains(QLatin1String(format))) << format;
    }
}
