// The temporary output of a conversion: its name, what a commit replaces (a
// link, never its target; a name that appeared meanwhile only when asked; a
// device or pipe the user chose is written in place), what a discard and the
// sweep of leftovers remove, and the parameter line that writes there.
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
#include <unistd.h>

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
        ASSERT_EQ(t.Commit(true), TTemporaryOutput::TCommit::Done) << qPrintable(t.Error);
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

// Without Overwrite, a name taken since the temporary file was made (a file,
// a link, a folder) is left as it is; the file then goes under another name.
TEST(TemporaryOutput, CommitLeavesANameThatAppeared)
{
    testenv::TempDir tmp;
    const QString outDir = tmp.mkdir("out");
    const QString elsewhere = tmp.write("elsewhere.txt", "precious");
    const QString final = outDir + "/clip.mp3";
    struct Case {
        const char* name;
        std::function<void()> appear;
    };
    const Case cases[] = {
        {"a file", [&] { tmp.write("out/clip.mp3", "user data"); }},
        {"a link", [&] { QFile::link(elsewhere, final); }},
        {"a dangling link", [&] { QFile::link(tmp.file("nowhere.txt"), final); }},
        {"a folder", [&] { QDir().mkpath(final); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTemporaryOutput t;
        ASSERT_TRUE(t.Create(final)) << qPrintable(t.Error);
        tmp.write("out/" + QFileInfo(t.Path()).fileName(), "new");
        c.appear();
        const QFileInfo before(final);
        EXPECT_EQ(t.Commit(false), TTemporaryOutput::TCommit::NameTaken);
        EXPECT_EQ(QFileInfo(final).isSymLink(), before.isSymLink());
        EXPECT_EQ(QFileInfo(final).isDir(), before.isDir());
        if (before.isFile() && !before.isSymLink()) {
            EXPECT_EQ(ReadAll(final), "user data");
        }
        EXPECT_EQ(ReadAll(elsewhere), "precious");
        ASSERT_TRUE(t.Active());
        t.SetFinalName(outDir + "/clip_001.mp3");
        ASSERT_EQ(t.Commit(false), TTemporaryOutput::TCommit::Done) << qPrintable(t.Error);
        EXPECT_EQ(ReadAll(outDir + "/clip_001.mp3"), "new");
        EXPECT_TRUE(HiddenIn(outDir).isEmpty());
        QDir(final).removeRecursively();
        QFile::remove(final);
        QFile::remove(outDir + "/clip_001.mp3");
    }
}

// A device or a pipe is written in place when the user named it, or through a
// link of the user's own or root's; through anyone else's link, the link is
// replaced. Links of another owner need root (lchown).
TEST(TemporaryOutput, DeviceOrPipeIsWrittenInPlaceOnlyWhenTheUserChoseIt)
{
    testenv::TempDir tmp;
    testenv::Fifo fifo(tmp.file("their.pipe"));
    ASSERT_TRUE(fifo.ok());
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        QString target; // what the name is, or what its link points to
        bool link;
        uid_t linkOwner; // the link's owner (root only)
        bool named;
        bool inPlace;
        bool needsRoot;
    };
    const uid_t me = ::geteuid();
    const Case cases[] = {
        {"device named", "/dev/null", false, me, true, true, false},
        {"device not named", "/dev/null", false, me, false, false, false},
        {"pipe named", fifo.path(), false, me, true, true, false},
        {"pipe not named", fifo.path(), false, me, false, false, false},
        {"own link to a device", "/dev/null", true, me, false, true, false},
        {"own link to a pipe, named", fifo.path(), true, me, true, true, false},
        {"other's link to a pipe", fifo.path(), true, 65534, false, false, true},
        {"other's link to a pipe, named", fifo.path(), true, 65534, true, false, true},
        {"root's link to a device", "/dev/null", true, 0, true, true, true},
        {"link to a file", tmp.write("file.mp3", "x"), true, me, true, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && !root)
            continue;
        QString name = c.target;
        if (c.link) {
            name = tmp.file(QString("sink%1.mp3").arg(++n));
            ASSERT_TRUE(QFile::link(c.target, name));
            ASSERT_EQ(::lchown(QFile::encodeName(name).constData(), c.linkOwner, gid_t(-1)), 0);
        }
        EXPECT_EQ(WritesInPlace(name, c.named), c.inPlace);
        if (!c.inPlace && !name.startsWith(tmp.path()))
            continue; // no temporary file beside /dev/null
        TTemporaryOutput t;
        ASSERT_TRUE(t.Create(name, c.named)) << qPrintable(t.Error);
        EXPECT_EQ(t.InPlace(), c.inPlace);
        if (c.inPlace) {
            EXPECT_EQ(t.Path(), name);
            EXPECT_EQ(t.Commit(false), TTemporaryOutput::TCommit::Done);
        } else {
            t.Discard();
        }
        if (c.link) {
            EXPECT_EQ(QFileInfo(name).symLinkTarget(), c.target);
        }
    }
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
