// The temporary output of a conversion: its name, what a commit replaces (a
// link, never its target; a name that appeared meanwhile only when asked; a
// device or pipe the user chose is written in place), what a discard and the
// sweep of leftovers remove (only what a run of the program made and no live
// process holds), and the parameter line that writes there.
#include "convert/encodingparams.h"
#include "convert/tempoutput.h"
#include "process/conrun.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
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
        {".clip.varnello-a1B2c3.WAV", true},  // a stream of unknown kind taken out
        {".clip.varnello-a1B2c3.jpg", true},  // the cover picture
        {"..varnello-a1B2c3.m4a", true},      // for the name ".m4a"
        {".no extension.varnello-ZZZZZZ", false},
        {".notes.varnello-backup", false},
        {".thesis.varnello-draft2.odt", false},
        {".holiday.varnello-Summer.avi", false},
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
    const QString journal = TemporaryOutputJournalDir(tmp.file("data"));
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
        TTemporaryOutput t(journal);
        ASSERT_TRUE(t.Create(final)) << qPrintable(t.Error);
        EXPECT_FALSE(QDir(journal).isEmpty());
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
        TTemporaryOutput t(journal);
        ASSERT_TRUE(t.Create(kept));
        TTemporaryOutput u(journal);
        ASSERT_TRUE(u.Create(kept));
        EXPECT_NE(t.Path(), u.Path());
        t.Discard();
    }
    EXPECT_EQ(ReadAll(kept), "old");
    EXPECT_TRUE(HiddenIn(outDir).isEmpty());
    // Nothing stays recorded of what was renamed or removed.
    EXPECT_TRUE(QDir(journal).isEmpty()) << qPrintable(QDir(journal).entryList(QDir::Files).join(' '));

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

// A character device under the name, or a link to one, is written in place;
// a file beside it (the cover picture) never is.
TEST(TemporaryOutput, DeviceIsWrittenInPlace)
{
    testenv::TempDir tmp;
    const QString sink = tmp.file("sink.mp3");
    ASSERT_TRUE(QFile::link("/dev/null", sink));
    TTemporaryOutput t;
    ASSERT_TRUE(t.Create(sink));
    EXPECT_TRUE(t.InPlace());
    EXPECT_EQ(t.Path(), sink);
    EXPECT_EQ(t.Commit(false), TTemporaryOutput::TCommit::Done);
    EXPECT_EQ(QFileInfo(sink).symLinkTarget(), "/dev/null");

    TTemporaryOutput beside;
    ASSERT_TRUE(beside.CreateBeside(sink));
    EXPECT_FALSE(beside.InPlace());
    EXPECT_TRUE(QFileInfo(beside.Path()).isFile());
    EXPECT_EQ(QFileInfo(beside.Path()).absolutePath(), tmp.path());
    beside.Discard();
    EXPECT_TRUE(HiddenIn(tmp.path()).isEmpty());
}

// A temporary file made by another process of the program: the child
// creates it and either ends at once without cleaning up (as a killed run
// does) or keeps it, locked, until Finish tells it to let it go.
class TOtherRun {
public:
    TOtherRun(const QString& journal, const QString& finalName, bool stayAlive)
    {
        int report[2];
        int release[2];
        if (::pipe(report) != 0 || ::pipe(release) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(report[0]);
            ::close(release[1]);
            auto* t = new TTemporaryOutput(journal); // a killed run: never destroyed
            const QByteArray path = t->Create(finalName) ? QFile::encodeName(t->Path()) : QByteArray();
            if (::write(report[1], path.constData(), size_t(path.size())) < 0)
                ::_exit(1);
            ::close(report[1]);
            if (stayAlive) {
                char c;
                while (::read(release[0], &c, 1) > 0) {
                }
                delete t; // the run ends normally: its file goes
            }
            ::_exit(0);
        }
        ::close(report[1]);
        ::close(release[0]);
        release_ = release[1];
        char buf[4096];
        QByteArray path;
        for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;)
            path.append(buf, n);
        ::close(report[0]);
        path_ = QFile::decodeName(path);
        if (!stayAlive)
            Finish();
    }
    ~TOtherRun() { Finish(); }
    const QString& Path() const { return path_; }
    void Finish()
    {
        if (release_ >= 0)
            ::close(release_);
        release_ = -1;
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    QString path_;
};

bool SetTime(const QString& path, time_t when)
{
    const timeval t[2] = {{when, 0}, {when, 0}};
    return ::lutimes(QFile::encodeName(path).constData(), t) == 0;
}

constexpr time_t kLongAgo = 1000000000;  // 2001
constexpr time_t kFarAhead = 4000000000; // 2096

TEST(TemporaryOutput, SweepRemovesOnlyLeftoversOfKilledRuns)
{
    testenv::TempDir tmp;
    const QString journal = TemporaryOutputJournalDir(tmp.file("data"));
    const QString dir = tmp.mkdir("out");
    const QString elsewhere = tmp.write("elsewhere.txt", "precious");
    enum TFate { Goes, Stays };
    struct Case {
        const char* name;
        // Makes the file in dir (the killed run's temporary file is made
        // for finalName); returns the name that stays or goes.
        std::function<QString(const QString& finalName)> make;
        TFate fate;
        QString file = {};
    };
    const auto leftover = [&](const QString& finalName) {
        const QString path = TOtherRun(journal, finalName, false).Path();
        EXPECT_FALSE(path.isEmpty());
        EXPECT_TRUE(SetTime(path, kLongAgo));
        return path;
    };
    TTemporaryOutput ownRun(journal);
    std::unique_ptr<TOtherRun> liveRun;
    QString input;
    Case cases[] = {
        {"a killed run's output", leftover, Goes},
        {"a killed run's output, changed after the batch started",
         [&](const QString& f) {
             const QString path = leftover(f);
             EXPECT_TRUE(SetTime(path, kFarAhead));
             return path;
         },
         Stays},
        {"a killed run's output that is one of the batch's inputs",
         [&](const QString& f) { return input = leftover(f); }, Stays},
        {"a killed run's output, since replaced by the user's file",
         [&](const QString& f) {
             const QString path = leftover(f);
             const QString mine = tmp.write("mine.mp3", "mine");
             EXPECT_TRUE(::rename(QFile::encodeName(mine).constData(), QFile::encodeName(path).constData()) == 0);
             EXPECT_TRUE(SetTime(path, kLongAgo));
             return path;
         },
         Stays},
        {"a killed run's output, since replaced by a link",
         [&](const QString& f) {
             const QString path = leftover(f);
             QFile::remove(path);
             EXPECT_TRUE(QFile::link(elsewhere, path));
             EXPECT_TRUE(SetTime(path, kLongAgo));
             return path;
         },
         Stays},
        {"being written by this process",
         [&](const QString& f) {
             EXPECT_TRUE(ownRun.Create(f));
             EXPECT_TRUE(SetTime(ownRun.Path(), kLongAgo));
             return ownRun.Path();
         },
         Stays},
        {"being written by another process",
         [&](const QString& f) {
             liveRun = std::make_unique<TOtherRun>(journal, f, true);
             EXPECT_TRUE(SetTime(liveRun->Path(), kLongAgo));
             return liveRun->Path();
         },
         Stays},
        {"the user's files named like the program's",
         [&](const QString&) {
             for (const char* name : {".notes.varnello-backup", ".thesis.varnello-draft2.odt",
                                      ".holiday.varnello-Summer.avi", ".clip.varnello-abc123.mp3"})
                 EXPECT_TRUE(SetTime(tmp.write(QString("out/") + name, "mine"), kLongAgo));
             return dir + "/.clip.varnello-abc123.mp3";
         },
         Stays},
    };
    int n = 0;
    for (Case& c : cases)
        c.file = c.make(dir + QStringLiteral("/clip %1.mp3").arg(++n));
    // A killed run's output in another folder waits for a batch into that one.
    const QString otherFolder = leftover(tmp.mkdir("other") + "/clip.mp3");

    // Entries that are not the program's: never followed, simply dropped.
    QDir().mkpath(journal);
    struct stat folder {};
    ASSERT_EQ(::stat(QFile::encodeName(dir).constData(), &folder), 0);
    const QByteArray folderKey =
        QByteArray::number(quint64(folder.st_dev)) + ' ' + QByteArray::number(quint64(folder.st_ino));
    struct stat victim {};
    ASSERT_EQ(::stat(QFile::encodeName(elsewhere).constData(), &victim), 0);
    const QByteArray victimKey =
        QByteArray::number(quint64(victim.st_dev)) + '-' + QByteArray::number(quint64(victim.st_ino));
    const struct {
        const char* entry;
        QByteArray text;
    } garbage[] = {
        {"1-2", "not an entry\n"},
        {"3-4", QByteArray(100000, 'a')},
        {"5-6", folderKey + ' ' + QByteArray(".clip.varnello-abc123.mp3").toHex()}, // cut short: no line end
        {victimKey.constData(), folderKey + ' ' + QByteArray("../elsewhere.txt").toHex() + '\n'},
        {"notes.txt", "something else\n"},
    };
    for (const auto& g : garbage)
        tmp.write("data/temporary-outputs/" + QString(g.entry), g.text);

    TTemporaryOutputSweep sweep(journal, {input, tmp.file("missing.avi")});
    sweep.Sweep(dir + "/any.mp3");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QFileInfo(c.file).exists() || QFileInfo(c.file).isSymLink(), c.fate == Stays);
    }
    for (const char* name : {".notes.varnello-backup", ".thesis.varnello-draft2.odt", ".holiday.varnello-Summer.avi"})
        EXPECT_TRUE(QFileInfo::exists(dir + "/" + name)) << name;
    EXPECT_EQ(ReadAll(elsewhere), "precious");
    EXPECT_TRUE(QFileInfo::exists(otherFolder));
    const QStringList entries = QDir(journal).entryList(QDir::Files | QDir::Hidden);
    for (const auto& g : garbage)
        EXPECT_FALSE(entries.contains(g.entry)) << g.entry;

    // Once the live runs have ended and the input is done with, nothing of
    // theirs is left; the other folder's leftover goes with a batch there.
    ownRun.Discard();
    liveRun->Finish();
    TTemporaryOutputSweep later(journal, {});
    later.Sweep(dir + "/any.mp3");
    later.Sweep(tmp.file("other/any.mp3"));
    EXPECT_FALSE(QFileInfo::exists(input));
    EXPECT_FALSE(QFileInfo::exists(otherFolder));
    EXPECT_TRUE(QFileInfo::exists(cases[1].file)); // still newer than the batch
    EXPECT_EQ(QDir(journal).entryList(QDir::Files).size(), 1);
}

// The lock that keeps a live run's file from the sweep is the file's own:
// held on the inode that ffmpeg rewrites by name.
TEST(TemporaryOutput, FileIsLockedUntilRenamedOrRemoved)
{
    testenv::TempDir tmp;
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "renamed" : "removed");
        TTemporaryOutput t(TemporaryOutputJournalDir(tmp.file("data")));
        ASSERT_TRUE(t.Create(tmp.file("clip.mp3")));
        {
            QFile rewrite(t.Path()); // as ffmpeg opens it: by name, cut to nothing
            ASSERT_TRUE(rewrite.open(QIODevice::WriteOnly | QIODevice::Truncate));
            rewrite.write("audio");
        }
        const int fd = ::open(QFile::encodeName(t.Path()).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        if (commit)
            EXPECT_EQ(t.Commit(false), TTemporaryOutput::TCommit::Done);
        else
            t.Discard();
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        ::close(fd);
    }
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
