/*
 * Tests for the file helpers: directory-name normalising, case-insensitive wildcard masks,
 * depth-limited recursive search with a per-entry progress callback and symlink loop handling,
 * program and temp directory lookup, existence and size checks, forced deletion, and reading and
 * setting file times. FindFilesTest builds a fixed tree in SetUp before every test of the fixture,
 * and Rel turns the results into paths relative to start, so the expected lists do not depend on
 * where the temporary folder lies. The tests call symlink and chmod directly, so they need a POSIX
 * file system.
 */
#include "support/fileutil.h"

#include "testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace varnello;

namespace {

// The input is streamed into each failure message so a mismatch names its case; for example
// "/a/b//" loses a single trailing "/" and gives "/a/b/", while "/" and "." both end up empty.
TEST(FileUtilTest, NormalizeDirName)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/a/b/.", "/a/b"},  // full stop and delimiter both go
        {"/a/b//", "/a/b/"}, // one delimiter only
        {"/a/b/", "/a/b"},      {"/a/b", "/a/b"}, {"/", ""}, {"", ""},
        {"/a/Vol.", "/a/Vol."}, // a full stop that belongs to the name stays
        {"/a/..", "/a/.."},     {".", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeDirName(c.in), QString(c.out)) << c.in;
}

// The cases show that matching ignores case and that "*.*" also matches a name with no dot. "?"
// needs exactly one character, so "a.txt" fails "a?.txt". In "abcabd" against "*abd" the star must
// take "abc" and not stop at the first "ab".
TEST(FileUtilTest, MatchesFileMask)
{
    const struct {
        const char* name;
        const char* mask;
        bool match;
    } cases[] = {
        {"Profile.INI", "*.ini", true},
        {"a.ini.bak", "*.ini", false},
        {"noext", "*.*", true},
        {"MEDIAINFO.VER", "MediaInfo.ver", true},
        {"avcodec-59.dll", "av*.dll", true},
        {"swscale.dll", "av*.dll", false},
        {"a1.txt", "a?.txt", true},
        {"a.txt", "a?.txt", false},
        {"abcabd", "*abd", true},
        {"", "*", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesFileMask(c.name, c.mask), c.match) << c.name << " / " << c.mask;
}

// start/ f.txt f.ini dir.txt/ .hidden/h.txt a/a.txt a/deep/d.txt a/deep/deeper/e.txt B/b.txt
class FindFilesTest : public ::testing::Test {
protected:
    // "dir.txt" is a directory whose name fits "*.txt", so it checks that only files are reported.
    // ".hidden" checks that hidden folders are searched, and "B" against "a" checks
    // case-insensitive order. Files are written into folders that were never made, so tmp.write
    // creates missing parents.
    void SetUp() override
    {
        start = tmp.mkdir("start");
        tmp.write("start/f.txt", "f");
        tmp.write("start/f.ini", "i");
        tmp.mkdir("start/dir.txt");
        tmp.write("start/.hidden/h.txt", "h");
        tmp.write("start/a/a.txt", "a");
        tmp.write("start/a/deep/d.txt", "d");
        tmp.write("start/a/deep/deeper/e.txt", "e");
        tmp.write("start/B/b.txt", "b");
    }
    // Any path outside start gets the prefix "OUTSIDE:" so that it fails the comparison and is not
    // silently cut. For example, with start "/t/start", "/t/start/a/a.txt" becomes "a/a.txt".
    QStringList Rel(const QStringList& paths) const
    {
        QStringList r;
        for (const QString& p : paths)
            r << (p.startsWith(start + "/") ? p.mid(start.size() + 1) : "OUTSIDE:" + p);
        return r;
    }
    testenv::TempDir tmp;
    QString start;
};

// Depth 0 and -1 both search start alone, and each further level adds one layer of subfolders. A
// trailing delimiter on start changes nothing. Start's own files come first, then each subfolder's
// files with its own subfolders right after it.
TEST_F(FindFilesTest, DepthAndSortedDirectoryOrder)
{
    const struct {
        int depth;
        bool trailingDelimiter;
        QStringList expected;
    } cases[] = {
        {0, false, {"f.txt"}},
        {0, true, {"f.txt"}},
        {-1, false, {"f.txt"}},
        // Directories in case-insensitive order: a before B, a/deep right after a.
        {1, false, {"f.txt", ".hidden/h.txt", "a/a.txt", "B/b.txt"}},
        {2, false, {"f.txt", ".hidden/h.txt", "a/a.txt", "a/deep/d.txt", "B/b.txt"}},
        {2, true, {"f.txt", ".hidden/h.txt", "a/a.txt", "a/deep/d.txt", "B/b.txt"}},
        {20, false, {"f.txt", ".hidden/h.txt", "a/a.txt", "a/deep/d.txt", "a/deep/deeper/e.txt", "B/b.txt"}},
    };
    for (const auto& c : cases) {
        QStringList out;
        // The same start is searched once with and once without a trailing "/", chosen by the
        // case.
        FindFilesRecursive("*.txt", c.trailingDelimiter ? start + "/" : start, out, c.depth);
        EXPECT_EQ(Rel(out), c.expected) << "depth " << c.depth << " trailing " << c.trailingDelimiter;
    }
}

// Out starts non-empty to prove that results are appended. Three entries means "kept", f.txt and
// f.ini; dir.txt matches "*.*" but is a directory.
TEST_F(FindFilesTest, AppendsAndReportsFilesOnly)
{
    QStringList out{"kept"};
    FindFilesRecursive("*.*", start, out, 0);
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out.first(), "kept");
    out.removeFirst();
    out.sort();
    EXPECT_EQ(Rel(out), (QStringList{"f.ini", "f.txt"})); // not the directory "dir.txt"

    QStringList none;
    // A start folder that does not exist adds nothing, even with depth 5.
    FindFilesRecursive("*.*", tmp.file("missing"), none, 5);
    EXPECT_TRUE(none.isEmpty());
}

// Returning false on the first callback stops the listing of start. The test expects f.txt to be
// reported anyway, no subfolder to be entered, and the callback to run exactly once with 1.
TEST_F(FindFilesTest, CallbackFalseFromTheStartKeepsStartFilesOnly)
{
    int calls = 0;
    QStringList out;
    FindFilesRecursive("*.txt", start, out, 20, [&](qint64 n) {
        ++calls;
        EXPECT_EQ(n, 1);
        return false;
    });
    EXPECT_EQ(Rel(out), QStringList{"f.txt"});
    EXPECT_EQ(calls, 1); // the only listing stopped at its first entry
}

// The callback gets a running count that restarts at 1 for each listing and includes "." and "..".
// Start holds ".", "..", f.txt, f.ini, dir.txt, .hidden, a and B, which makes 8.
TEST_F(FindFilesTest, CallbackSeesEveryEntryOfEveryListing)
{
    QList<qint64> counts;
    QStringList out;
    FindFilesRecursive("*.txt", start, out, 2, [&](qint64 n) {
        counts << n;
        return true;
    });
    // Depth 2 lists start and its subdirectories: start (8 entries with "." and ".."), .hidden (3), a (4), B (3),
    // dir.txt (2).
    EXPECT_EQ(counts.count(1), 5);
    // That makes 20 calls in all.
    EXPECT_EQ(counts.size(), 8 + 3 + 4 + 3 + 2);
    // Each count either starts a new listing at 1 or follows the previous count by exactly one, so
    // no entry is skipped or counted twice.
    for (int i = 1; i < counts.size(); ++i)
        EXPECT_TRUE(counts[i] == 1 || counts[i] == counts[i - 1] + 1);
}

// "link" points outside start and is followed, so its file shows up as "link/o.txt". "up" resolves
// to a and "self" to start. Both were already visited, so every file appears once and the search
// ends even with depth 50.
TEST_F(FindFilesTest, SymlinksFollowedButLoopsEnd)
{
    testenv::TempDir other;
    other.write("o.txt", "o");
    ASSERT_EQ(::symlink(QFile::encodeName(other.path()).constData(), QFile::encodeName(start + "/link").constData()),
              0);
    // Links back up the tree: the directories were visited already.
    ASSERT_EQ(::symlink("..", QFile::encodeName(start + "/a/deep/up").constData()), 0);
    ASSERT_EQ(::symlink(".", QFile::encodeName(start + "/self").constData()), 0);

    QStringList out;
    FindFilesRecursive("*.txt", start, out, 50);
    EXPECT_EQ(Rel(out), (QStringList{"f.txt", ".hidden/h.txt", "a/a.txt", "a/deep/d.txt", "a/deep/deeper/e.txt",
                                     "B/b.txt", "link/o.txt"}));
}

// ProgramDir has no trailing "/" but TempDir has one, so it is removed before the existence check.
TEST(FileUtilTest, ProgramAndTempDir)
{
    EXPECT_EQ(ProgramDir(), QCoreApplication::applicationDirPath());
    EXPECT_FALSE(ProgramDir().endsWith('/'));
    EXPECT_TRUE(TempDir().endsWith('/'));
    EXPECT_TRUE(IsExistingDir(NormalizeDirName(TempDir())));
}

// IsExistingDir follows a symlink to a directory and is false for a file, a missing path or an
// empty string. GetFileSizeSafe gives 0 for a missing path or a directory.
TEST(FileUtilTest, IsExistingDirAndSize)
{
    testenv::TempDir tmp;
    const QString file = tmp.write("five.bin", "12345");
    const QString empty = tmp.write("empty.bin", "");
    const QString dirLink = tmp.file("dirlink");
    ASSERT_EQ(::symlink(QFile::encodeName(tmp.path()).constData(), QFile::encodeName(dirLink).constData()), 0);

    EXPECT_TRUE(IsExistingDir(tmp.path()));
    EXPECT_TRUE(IsExistingDir(dirLink));
    EXPECT_FALSE(IsExistingDir(file));
    EXPECT_FALSE(IsExistingDir(tmp.file("missing")));
    EXPECT_FALSE(IsExistingDir(""));

    EXPECT_EQ(GetFileSizeSafe(file), 5);
    EXPECT_EQ(GetFileSizeSafe(empty), 0);
    EXPECT_EQ(GetFileSizeSafe(tmp.file("missing")), 0);
    EXPECT_EQ(GetFileSizeSafe(tmp.path()), 0);
    // With every permission bit cleared the size is still 5, so the size is read without opening
    // the file.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0), 0); // no read permission
    EXPECT_EQ(GetFileSizeSafe(file), 5);
}

// A 0444 file is still removed. A path that never existed counts as success.
TEST(FileUtilTest, ForceDeleteFile)
{
    testenv::TempDir tmp;
    const QString readOnly = tmp.write("ro.txt", "x");
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    const QString plain = tmp.write("plain.txt", "x");
    const QString dir = tmp.mkdir("adir");
    const struct {
        QString name;
        bool result;
        bool existsAfter;
    } cases[] = {
        {readOnly, true, false},
        {plain, true, false},
        {tmp.file("never.txt"), true, false},
        {dir, false, true}, // a directory is no file: it stays and that is no success
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ForceDeleteFile(c.name), c.result) << c.name.toStdString();
        EXPECT_EQ(QFileInfo::exists(c.name), c.existsAfter) << c.name.toStdString();
    }
}

// Removing a file needs write permission on its folder, so deletion fails here and the file stays.
TEST(FileUtilTest, ForceDeleteFileInReadOnlyFolderFails)
{
    testenv::TempDir tmp;
    const QString file = tmp.write("locked/f.txt", "x");
    testenv::ReadOnlyFolder readOnly(tmp.file("locked"));
    TESTENV_REQUIRE_GUARD(readOnly);
    EXPECT_FALSE(ForceDeleteFile(file));
    EXPECT_TRUE(QFileInfo::exists(file));
}

// Times are checked on both a file and a directory. Milliseconds (789 and 16) must survive the
// round trip, and the creation time read back must equal the one read before the set.
TEST(FileUtilTest, FileTimesRoundTrip)
{
    testenv::TempDir tmp;
    const QString file = tmp.write("t.txt", "x");
    const QString dir = tmp.mkdir("d");

    TFileTimes set;
    // Setting the creation time has no effect; the check below compares it with the value read
    // first.
    set.CreationTime = QDateTime(QDate(1999, 1, 1), QTime(0, 0), Qt::UTC); // cannot be set: left
    set.LastAccessTime = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6, 789), Qt::UTC);
    set.LastWriteTime = QDateTime(QDate(2010, 11, 12), QTime(13, 14, 15, 16), Qt::UTC);
    for (const QString& path : {file, dir}) {
        TFileTimes before;
        ASSERT_TRUE(GetFileTimes(path, before));
        ASSERT_TRUE(SetFileTimes(path, set));
        TFileTimes got;
        ASSERT_TRUE(GetFileTimes(path, got));
        EXPECT_EQ(got.LastAccessTime, set.LastAccessTime);
        EXPECT_EQ(got.LastWriteTime, set.LastWriteTime);
        EXPECT_EQ(got.LastWriteTime.timeSpec(), Qt::UTC);
        EXPECT_EQ(got.CreationTime, before.CreationTime);
    }

    // Only the valid fields are set.
    TFileTimes onlyWrite;
    // Only LastWriteTime is valid here, so the access time from the earlier set must stay.
    onlyWrite.LastWriteTime = QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9), Qt::UTC);
    ASSERT_TRUE(SetFileTimes(file, onlyWrite));
    TFileTimes got;
    ASSERT_TRUE(GetFileTimes(file, got));
    EXPECT_EQ(got.LastAccessTime, set.LastAccessTime);
    EXPECT_EQ(got.LastWriteTime, onlyWrite.LastWriteTime);
}

// The bad paths are null, missing, missing parent, and a path with an embedded NUL.
TEST(FileUtilTest, FileTimesFailedPathCheck)
{
    testenv::TempDir tmp;
    const QDateTime marker(QDate(2005, 5, 5), QTime(5, 5), Qt::UTC);
    for (const QString& bad :
         {QString(), tmp.file("missing.txt"), tmp.file("nodir/missing.txt"), QString("a") + QChar(0) + "b"}) {
        // The record is filled with a marker so the test can tell whether a failed read touched
        // it.
        TFileTimes rec{marker, marker, marker};
        EXPECT_FALSE(GetFileTimes(bad, rec));
        EXPECT_EQ(rec.LastWriteTime, marker); // left as it was
        EXPECT_FALSE(SetFileTimes(bad, rec));
    }
}

} // namespace
