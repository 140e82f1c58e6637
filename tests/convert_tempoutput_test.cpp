// The temporary output of a conversion: its name, what a commit replaces (a
// link, never its target; a device is written in place), what a discard and
// the sweep of leftovers remove, and the parameter line that writes there.
#include "convert/encodingparams.h"
#include "convert/tempoutput.h"
#include "process/conrun.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

#include <sys/time.h>

using namespace varnello;

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList HiddenIn(const QString& dir)
{
    QStringList names;
    for (const QString& n : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (n.startsWith('.'))
            names << n;
    return names;
}

TEST(TemporaryOutput, NamePattern)
{
    const struct {
        const char* name;
        bool ours;
    } cases[] = {
        {".clip.varnello-a1B2c3.mp3", true},
        {".clip.mp3.varnello-a1B2c3.mp3", true},
        {".no extension.varnello-ZZZZZZ", true},
        {".clip.varnello-a1B2c.mp3", false},  // five characters
        {".clip.varnello-a1B2c3-.mp3", false},
        {"clip.varnello-a1B2c3.mp3", false},  // not hidden
        {".clip.mp3", false},
        {".clip.varnello-a1B2c3.mp3.part", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsTemporaryOutputName(c.name), c.ours) << c.name;
}

TEST(TemporaryOutput, CommitReplacesTheNameOnly)
{
    testenv::TempDir tmp;
    const QString outDir = tmp.mkdir("out");
    const QString elsewhere = tmp.write("elsewhere.txt", "precious");
    struct Case {
        const char* name;
        std::function<void(const QString& final)> before;
    };
    const Case cases[] = {
        {"free name", [](const QString&) {}},
        {"existing file", [&](const QString& f) { tmp.write("out/" + QFileInfo(f).fileName(), "old"); }},
        {"link to a file elsewhere", [&](const QString& f) { QFile::link(elsewhere, f); }},
        {"dangling link", [&](const QString& f) { QFile::link(tmp.file("nowhere.txt"), f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString final = outDir + "/a name " + QString(c.name).replace(' ', '_') + ".mp3";
        c.before(final);
        TTemporaryOutput t;
        ASSERT_TRUE(t.Create(final)) << qPrintable(t.Error);
        EXPECT_FALSE(t.InPlace());
        const QString name = QFileInfo(t.Path()).fileName();
        EXPECT_TRUE(IsTemporaryOutputName(name)) << qPrintable(name);
        EXPECT_TRUE(name.endsWith(".mp3"));
        EXPECT_EQ(QFileInfo(t.Path()).absolutePath(), outDir);
        {
            QFile f(t.Path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("new");
        }
        ASSERT_TRUE(t.Commit()) << qPrintable(t.Error);
        EXPECT_FALSE(QFileInfo(final).isSymLink());
        EXPECT_EQ(ReadAll(final), "new");
        EXPECT_EQ(ReadAll(elsewhere), "precious");
        EXPECT_FALSE(QFileInfo::exists(tmp.file("nowhere.txt")));
    }
    EXPECT_TRUE(HiddenIn(outDir).isEmpty());

    // Discarded (or dropped without a commit): the name keeps what it had.
    const QString kept = tmp.write("out/kept.mp3", "old");
    {
        TTemporaryOutput t;
        ASSERT_TRUE(t.Create(kept));
        TTemporaryOutput u;
        ASSERT_TRUE(u.Create(kept));
        EXPECT_NE(t.Path(), u.Path());
        t.Discard();
    }
    EXPECT_EQ(ReadAll(kept), "old");
    EXPECT_TRUE(HiddenIn(outDir).isEmpty());

    // A long name still gives a valid temporary name.
    const QString longName = outDir + "/" + QString(250, QChar(0xE4)).left(120) + ".mp3"; // 240 bytes
    TTemporaryOutput t;
    ASSERT_TRUE(t.Create(longName)) << qPrintable(t.Error);
    EXPECT_TRUE(IsTemporaryOutputName(QFileInfo(t.Path()).fileName()));
}

// A character device under the name, or a link to one, is written in place.
TEST(TemporaryOutput, DeviceIsWrittenInPlace)
{
    testenv::TempDir tmp;
    const QString sink = tmp.file("sink.mp3");
    ASSERT_TRUE(QFile::link("/dev/null", sink));
    TTemporaryOutput t;
    ASSERT_TRUE(t.Create(sink));
    EXPECT_TRUE(t.InPlace());
    EXPECT_EQ(t.Path(), sink);
    EXPECT_TRUE(t.Commit());
    EXPECT_EQ(QFileInfo(sink).symLinkTarget(), "/dev/null");
}

TEST(TemporaryOutput, SweepRemovesOnlyOldLeftoversOfOurPattern)
{
    testenv::TempDir tmp;
    const QString dir = tmp.mkdir("out");
    const QString oldLeftover = tmp.write("out/.clip.varnello-abc123.mp3", "cut");
    const QString newLeftover = tmp.write("out/.clip.varnello-def456.mp3", "running");
    const QString userFile = tmp.write("out/.clip.varnello-notes.txt.bak", "mine");
    const QString oldUserFile = tmp.write("out/.hidden.mp3", "mine");
    const timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
    for (const QString& f : {oldLeftover, userFile, oldUserFile})
        ASSERT_EQ(::utimes(QFile::encodeName(f).constData(), old), 0);
    const timeval future[2] = {{4000000000, 0}, {4000000000, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(newLeftover).constData(), future), 0);

    TTemporaryOutputSweep sweep;
    sweep.Sweep(dir + "/clip.mp3");
    EXPECT_FALSE(QFileInfo::exists(oldLeftover));
    for (const QString& f : {newLeftover, userFile, oldUserFile})
        EXPECT_TRUE(QFileInfo::exists(f)) << qPrintable(f);
}

TEST(TemporaryOutput, ParameterLineWritesToThePath)
{
    const QString params = "-y  -i \"/in/a.avi\" -vn -sn -c:a libmp3lame " + QuoteFileName("/out/a \"b\".mp3");
    EXPECT_EQ(WithOutputPath(params, "/out/a \"b\".mp3", "/out/.a \"b\".varnello-x1y2z3.mp3"),
              "-y  -i \"/in/a.avi\" -vn -sn -c:a libmp3lame " + QuoteFileName("/out/.a \"b\".varnello-x1y2z3.mp3"));
    const QStringList args = SplitCommandLine(WithOutputPath(params, "/out/a \"b\".mp3", "/out/.t.mp3"));
    EXPECT_EQ(args.last(), "/out/.t.mp3");
    EXPECT_EQ(WithOutputPath(params, "/out/other.mp3", "/out/.t.mp3"), "");
}

} // namespace
