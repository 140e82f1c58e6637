// The sources of the file list: list files (reading awkward and huge ones,
// writing them), folder searches with their filters, pumping and stopping,
// and dropped paths in sorted order.
#include "filelist/sources.h"

#include "appcore/appcontext.h"
#include "filelist/filelistmodel.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

using namespace varnello;

namespace {

const QString kMediaInfoLib = QStringLiteral("/usr/lib/x86_64-linux-gnu/libmediainfo.so.0");

// Records what the sources ask of the window; onPump runs inside
// ProcessMessages and may set stop, which StopRequested answers.
struct RecordingScreen : IFileListScreen {
    bool stop = false;
    bool StopRequested() override { return stop; }
    int pumps = 0, footers = 0, updates = 0, openUpdates = 0;
    QStringList folders;
    QStringList notRead; // list files, each with the reason after a "|"
    void ListFileNotRead(const QString& lstFile, const QString& reason) override { notRead << lstFile + "|" + reason; }
    QStringList leftOut; // ListLinesLeftOutText of each report
    void ListFileLinesLeftOut(const QString& lstFile, const QList<qint64>& lines) override
    {
        leftOut << ListLinesLeftOutText(lstFile, lines);
    }
    std::function<void()> onPump;
    void ProcessMessages() override
    {
        ++pumps;
        if (onPump)
            onPump();
    }
    void BeginUpdate() override
    {
        ++updates;
        ++openUpdates;
    }
    void EndUpdate() override { --openUpdates; }
    void CalcFooter() override { ++footers; }
    void UpdateInitialFolders(const QString& dir) override { folders << dir; }
};

class FileListSources : public ::testing::Test {
protected:
    TAppContext ctx;
    testenv::TempDir tmp;
    RecordingScreen screen;

    QString touch(const QString& name) const { return tmp.write(name, "x"); }
    static QStringList Names(const TFileListModel& m)
    {
        QStringList out;
        for (int r = 0; r < m.RowCount(); ++r)
            out << QFileInfo(m.GetNgFullFileName(r)).fileName();
        return out;
    }
};

TEST_F(FileListSources, ListFileLinesAreNormalised)
{
    struct Case {
        const char* line;
        const char* path;
    };
    const Case cases[] = {
        {"/a/b/./x.avi", "/a/b/x.avi"},
        {"/a/b/x.avi", "/a/b/x.avi"},
        {"/x.avi", "/x.avi"},
        {"/./x.avi", "/x.avi"},
        {"./x.avi", "x.avi"},
        {"x.avi", "x.avi"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListFileLinePath(c.line), c.path) << c.line;
}

TEST_F(FileListSources, LoadingAwkwardListFiles)
{
    const QString a = touch("dir/a.avi");
    const QString b = touch("dir/b.avi");
    const QString c = touch("dir/ünï cödé.avi");
    QByteArray text;
    text += "\r\n";                                            // empty line
    text += (tmp.path() + "/dir/./a.avi\r\n").toUtf8();        // "\." before the name
    text += (a + "\n").toUtf8();                               // the same file again
    text += QByteArray(100000, 'z') + ".avi\r\n";              // far too long for a path
    text += tmp.path().toUtf8() + "/dir/\xff\xfe\xfa.avi\r\n"; // not UTF-8
    text += (tmp.path() + "/dir/missing.avi\r").toUtf8();
    text += b.toUtf8() + QByteArray("\0.avi\r\n", 7); // a NUL byte: names no file, not even b.avi
    text += (c + "\r\n").toUtf8();
    text += (b).toUtf8(); // last line without a line break
    const QString lst = tmp.write("list.lst", text);

    static QStringList qtMessages;
    qtMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& msg) { qtMessages << msg; });
    TFileListModel m(ctx);
    const bool loaded = LoadFileList(m, ctx, lst, screen);
    qInstallMessageHandler(previous);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(Names(m), QStringList({"a.avi", "ünï cödé.avi", "b.avi"}));
    EXPECT_EQ(qtMessages, QStringList()); // no "Broken filename" noise
    EXPECT_EQ(screen.openUpdates, 0);

    // A byte-order mark selects the encoding: UTF-16 here.
    QByteArray utf16("\xff\xfe", 2);
    const QString line = c + "\r\n";
    utf16.append(reinterpret_cast<const char*>(line.utf16()), line.size() * 2);
    TFileListModel m2(ctx);
    ASSERT_TRUE(LoadFileList(m2, ctx, tmp.write("utf16.lst", utf16), screen));
    EXPECT_EQ(Names(m2), QStringList({"ünï cödé.avi"}));

    // An unreadable list adds nothing and says so, to the caller and the user.
    ASSERT_TRUE(screen.notRead.isEmpty());
    EXPECT_FALSE(LoadFileList(m2, ctx, tmp.file("none.lst"), screen));
    EXPECT_FALSE(LoadFileList(m2, ctx, tmp.mkdir("folder.lst"), screen));
    EXPECT_EQ(m2.RowCount(), 1);
    ASSERT_EQ(screen.notRead.size(), 2);
    EXPECT_TRUE(screen.notRead[0].startsWith(tmp.file("none.lst") + "|No such file")) << qPrintable(screen.notRead[0]);
    EXPECT_TRUE(screen.notRead[1].startsWith(tmp.file("folder.lst") + "|")) << qPrintable(screen.notRead[1]);

    // A list chosen in the open dialog moves the dialogs' initial folder.
    screen.folders.clear();
    TFileListModel m3(ctx);
    ASSERT_TRUE(LoadChosenFileList(m3, ctx, lst, screen));
    EXPECT_EQ(m3.RowCount(), 3);
    EXPECT_EQ(screen.folders, QStringList{QFileInfo(lst).absolutePath()});
}

// A line far beyond any path is read past, not held, and named with its
// number; the lines around it still load, in every encoding and line break.
TEST_F(FileListSources, OverlongListLinesAreLeftOutAndNamed)
{
    const QString a = touch("a.avi");
    const QString b = touch("b.avi");
    const QByteArray longLine(3 * 1024 * 1024, 'z');
    struct Case {
        const char* name;
        QByteArray text;
        const char* said;
    };
    const Case cases[] = {
        {"one long line", a.toUtf8() + "\r\n" + longLine + "\r\n" + b.toUtf8() + "\r\n", "line 2 of"},
        {"long last line, no break", a.toUtf8() + "\n" + b.toUtf8() + "\r" + longLine, "line 3 of"},
        {"several", longLine + "\n" + a.toUtf8() + "\n" + longLine + "\r\n\n" + b.toUtf8(), "lines 1, 3 of"},
        {"just under the limit", QByteArray(kMaxListLineLength, 'y') + "\n" + a.toUtf8() + "\n" + b.toUtf8(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingScreen s;
        const QString lst = tmp.write("long.lst", c.text);
        TFileListModel m(ctx);
        ASSERT_TRUE(LoadFileList(m, ctx, lst, s));
        EXPECT_EQ(Names(m), QStringList({"a.avi", "b.avi"}));
        EXPECT_TRUE(s.notRead.isEmpty());
        if (*c.said == 0) {
            EXPECT_TRUE(s.leftOut.isEmpty());
            continue;
        }
        ASSERT_EQ(s.leftOut.size(), 1);
        EXPECT_TRUE(s.leftOut[0].startsWith(QString(c.said) + " \"" + lst + "\"")) << qPrintable(s.leftOut[0]);
        EXPECT_TRUE(s.leftOut[0].contains("longer than 32768 characters")) << qPrintable(s.leftOut[0]);
    }

    // The same in UTF-16, where the long line spans many reads.
    QString text = a + "\r\n" + QString(100000, QLatin1Char('w')) + "\r\n" + b + "\r\n";
    QByteArray utf16("\xff\xfe", 2);
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    RecordingScreen s;
    TFileListModel m(ctx);
    ASSERT_TRUE(LoadFileList(m, ctx, tmp.write("long16.lst", utf16), s));
    EXPECT_EQ(Names(m), QStringList({"a.avi", "b.avi"}));
    ASSERT_EQ(s.leftOut.size(), 1);
    EXPECT_TRUE(s.leftOut[0].startsWith("line 2 of")) << qPrintable(s.leftOut[0]);
}

// A FIFO named as a list is refused before it is opened: reading one would
// wait for a writer forever.
TEST_F(FileListSources, ListThatIsNotARegularFileIsRefused)
{
    testenv::Fifo fifo(tmp.file("pipe.lst"));
    ASSERT_TRUE(fifo.ok());
    TFileListModel m(ctx);
    EXPECT_FALSE(LoadFileList(m, ctx, fifo.path(), screen));
    ASSERT_EQ(screen.notRead.size(), 1);
    EXPECT_EQ(screen.notRead[0], fifo.path() + "|not a regular file");
}

TEST_F(FileListSources, HugeListFilePumpsAndStops)
{
    const QString real = touch("real.avi");
    QByteArray text;
    for (int i = 0; i < 100000; ++i)
        text += (tmp.path() + QString("/gone/%1.avi\r\n").arg(i)).toUtf8();
    text += real.toUtf8() + "\r\n";
    const QString lst = tmp.write("huge.lst", text);

    TFileListModel m(ctx);
    ASSERT_TRUE(LoadFileList(m, ctx, lst, screen));
    EXPECT_EQ(m.RowCount(), 1);
    EXPECT_EQ(screen.pumps, 10001); // before lines 0, 10, 20 ...

    // A close request during the pump ends the loading.
    RecordingScreen closing;
    closing.onPump = [&] { closing.stop = closing.pumps == 3; };
    TFileListModel m2(ctx);
    ASSERT_TRUE(LoadFileList(m2, ctx, lst, closing));
    EXPECT_EQ(closing.pumps, 3);
    EXPECT_EQ(m2.RowCount(), 0);
    EXPECT_EQ(closing.openUpdates, 0);
}

TEST_F(FileListSources, SavedListWithChaptersLoadsAsOneFileAgain)
{
    const QString mkv = testenv::SharedMedia("mkv_chapters");
    ASSERT_FALSE(mkv.isEmpty());
    ctx.AppParams.AcceptAllMediaFiles = true;
    ctx.AppParams.SplitChapters = true;
    ctx.AppParams.FileAnalysis = faFull;
    auto tools = [this] {
        return TMediaTools{testenv::ToolOnPath("ffmpeg"), testenv::ToolOnPath("ffprobe"), kMediaInfoLib,
                           ConsoleToolReader(ctx.Process)};
    };
    TFileListModel m(ctx);
    m.SetMediaToolsProvider(tools);
    const QString avi = touch("plain.avi");
    m.AddToList(avi, true);
    m.AddToList(mkv, true);
    ASSERT_EQ(m.RowCount(), 5);

    const QString lst = tmp.file("out/saved.lst");
    QDir().mkpath(tmp.file("out"));
    ASSERT_TRUE(SaveFileList(m, lst));
    QFile f(lst);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes, (avi + "\r\n" + mkv + "\r\n" + mkv + "\r\n" + mkv + "\r\n" + mkv + "\r\n").toUtf8());
    EXPECT_FALSE(bytes.startsWith("\xef\xbb\xbf"));

    // The repeated paths are duplicates: the file comes back once, split anew.
    TFileListModel again(ctx);
    again.SetMediaToolsProvider(tools);
    ASSERT_TRUE(LoadFileList(again, ctx, lst, screen));
    EXPECT_EQ(again.RowCount(), 5);
    EXPECT_EQ(again.Int(2, colChapterNo), 1);
    ctx.AppParams.SplitChapters = false;
    TFileListModel unsplit(ctx);
    unsplit.SetMediaToolsProvider(tools);
    ASSERT_TRUE(LoadFileList(unsplit, ctx, lst, screen));
    EXPECT_EQ(unsplit.RowCount(), 2);

    // A name with a line break would read back as other paths: it is left out.
    const QString smuggled = touch(QString("evil.avi\n") + avi);
    TFileListModel odd(ctx);
    odd.AddToList(smuggled, true);
    ASSERT_EQ(odd.RowCount(), 1);
    EXPECT_TRUE(FileListText(odd).isEmpty());

    // Saving into a folder that cannot take the file fails and says so.
    EXPECT_FALSE(SaveFileList(m, tmp.file("no/such/dir/x.lst")));
}

TEST_F(FileListSources, FolderSearchFiltersAndKeepsOrder)
{
    // Created out of order: each folder's files still arrive by name.
    touch("f/c10.avi");
    touch("f/b.avi");
    touch("f/c9.avi");
    touch("f/a.AVI");
    touch("f/notes.txt");
    touch("f/clip.mp4");
    touch("f/sub/y.divx");
    touch("f/sub/x.avi");
    touch("f/sub/deeper/d.xvid");
    QFile::link(tmp.file("f"), tmp.file("f/sub/loop")); // a link back up: must end
    TFileListModel m(ctx);
    AddFolder(m, ctx, tmp.file("f"), screen);
    EXPECT_EQ(Names(m), QStringList({"a.AVI", "b.avi", "c10.avi", "c9.avi", "x.avi", "y.divx", "d.xvid"}));
    EXPECT_EQ(screen.folders, QStringList({tmp.file("f")}));
    EXPECT_EQ(screen.openUpdates, 0);
    EXPECT_GE(screen.footers, 2);

    ctx.AppParams.AcceptAllMediaFiles = true;
    TFileListModel all(ctx);
    AddFolder(all, ctx, tmp.file("f"), screen);
    EXPECT_EQ(all.RowCount(), 8); // clip.mp4 as well, notes.txt never

    // Nothing chosen, or no folder: nothing happens.
    TFileListModel none(ctx);
    AddFolder(none, ctx, QString(), screen);
    AddFolder(none, ctx, tmp.file("f/b.avi"), screen);
    EXPECT_EQ(none.RowCount(), 0);
}

TEST_F(FileListSources, FolderSearchPumpsStopsAndSkipsVanishedFiles)
{
    for (int i = 0; i < 40; ++i)
        touch(QString("many/d%1/f.avi").arg(i, 2, 10, QChar('0')));
    // The search runs inside the grid update; the adding pumps outside it.
    int addPumps = 0;
    RecordingScreen vanishing;
    vanishing.onPump = [&] {
        if (vanishing.openUpdates > 0)
            return;
        // Files deleted after the search and before their turn are skipped.
        if (++addPumps == 1)
            for (int i = 0; i < 40; i += 2)
                QFile::remove(tmp.file(QString("many/d%1/f.avi").arg(i, 2, 10, QChar('0'))));
    };
    TFileListModel m(ctx);
    AddFolder(m, ctx, tmp.file("many"), vanishing);
    EXPECT_EQ(m.RowCount(), 20);
    EXPECT_EQ(addPumps, 4);                   // before names 0, 10, 20, 30
    EXPECT_GE(vanishing.pumps - addPumps, 1); // the search pumped every 30 entries

    // A close request stops the adding at the next tenth name.
    RecordingScreen closing;
    closing.onPump = [&] { closing.stop = closing.openUpdates == 0; };
    TFileListModel m2(ctx);
    AddFolder(m2, ctx, tmp.file("many"), closing);
    EXPECT_EQ(m2.RowCount(), 10);
    EXPECT_EQ(closing.openUpdates, 0);

    // A request during the search ends it and adds nothing.
    RecordingScreen early;
    early.onPump = [&] { early.stop = true; };
    TFileListModel m3(ctx);
    AddFolder(m3, ctx, tmp.file("many"), early);
    EXPECT_EQ(m3.RowCount(), 0);
    EXPECT_EQ(early.pumps, 1);
}

// A folder searched beforehand (on the window's worker) adds exactly what a
// search on the spot adds; a cancelled search returns nothing to use.
TEST_F(FileListSources, FoldersSearchedBeforehand)
{
    touch("tree/b.avi");
    touch("tree/a.avi");
    touch("tree/notes.txt");
    touch("tree/sub/c.avi");
    touch("other/d.avi");
    const QString tree = tmp.file("tree");
    const std::atomic<bool> go{false};
    const TFolderSearches searched = SearchFolders({tree, tmp.file("other"), tree}, go);
    ASSERT_EQ(searched.size(), 2);
    EXPECT_EQ(searched.value(tmp.file("other")), QStringList{tmp.file("other/d.avi")});

    TFileListModel onTheSpot(ctx), beforehand(ctx);
    AddFolder(onTheSpot, ctx, tree, screen);
    // The disk changes after the search: the add follows the search.
    touch("tree/late.avi");
    AddFolder(beforehand, ctx, tree, screen, &searched);
    EXPECT_EQ(Names(beforehand), Names(onTheSpot));
    EXPECT_EQ(Names(beforehand), (QStringList{"a.avi", "b.avi", "c.avi"}));

    const std::atomic<bool> stopped{true};
    EXPECT_TRUE(SearchFolders({tree}, stopped).isEmpty());

    // Which dropped paths are searched as folders.
    const QString lstFolder = tmp.mkdir("odd.lst");
    const QStringList dropped{tmp.file("tree/a.avi"), tree, lstFolder};
    ctx.AppParams.DragAcceptDirectories = false;
    EXPECT_TRUE(DroppedFolders(ctx, dropped).isEmpty());
    ctx.AppParams.DragAcceptDirectories = true;
    EXPECT_EQ(DroppedFolders(ctx, dropped), QStringList{tree});
}

TEST_F(FileListSources, DroppedPathsInSortedOrder)
{
    for (int i = 25; i >= 1; --i)
        touch(QString("drop/File%1.avi").arg(i, 2, 10, QChar('0')));
    touch("drop/lower.avi");
    touch("zfolder/inside.avi");
    const QString lst = tmp.write("mlist.LST", (tmp.file("listed.avi") + "\r\n").toUtf8());
    touch("listed.avi");

    // Files, a list and a folder dropped in a muddled order.
    QStringList dropped;
    for (int i = 1; i <= 25; ++i)
        dropped << tmp.file(QString("drop/File%1.avi").arg(26 - i, 2, 10, QChar('0')));
    dropped << tmp.file("drop/lower.avi") << tmp.file("zfolder") << lst;
    ctx.AppParams.DragAcceptDirectories = true;
    TFileListModel m(ctx);
    m.AddToList(touch("first.avi"), true); // already there: numbering starts over after the drop
    AddDroppedPaths(m, ctx, dropped, screen);
    QStringList expected{"first.avi"};
    for (int i = 1; i <= 25; ++i)
        expected << QString("File%1.avi").arg(i, 2, 10, QChar('0'));
    expected << "lower.avi"
             << "listed.avi"
             << "inside.avi";
    EXPECT_EQ(Names(m), expected);
    for (int r = 0; r < m.RowCount(); ++r)
        EXPECT_EQ(m.Int(r, colNo), r + 1);

    EXPECT_TRUE(screen.notRead.isEmpty());

    // Folders are ignored while folders are not accepted; a dropped list
    // that cannot be read is reported.
    ctx.AppParams.DragAcceptDirectories = false;
    TFileListModel m2(ctx);
    AddDroppedPaths(m2, ctx, {tmp.file("zfolder"), tmp.file("gone.lst")}, screen);
    EXPECT_EQ(m2.RowCount(), 0);
    ASSERT_EQ(screen.notRead.size(), 1);
    EXPECT_TRUE(screen.notRead[0].startsWith(tmp.file("gone.lst") + "|"));
}

TEST_F(FileListSources, DialogFilters)
{
    const QString avi = "AVI files (AVI, XVID, DIVX)|*.avi;*.xvid;*.divx";
    for (const bool acceptAll : {false, true}) {
        const QStringList parts = AddFilesDialogFilter(ctx.Strings, acceptAll).split('|');
        ASSERT_EQ(parts.size(), 6) << acceptAll;
        // The AVI filter first, unless every media file is taken; all files last.
        const int aviAt = acceptAll ? 2 : 0;
        const int mediaAt = acceptAll ? 0 : 2;
        EXPECT_EQ(parts[aviAt] + "|" + parts[aviAt + 1], avi);
        EXPECT_EQ(parts[mediaAt], "All video and audio files");
        EXPECT_TRUE(parts[mediaAt + 1].contains("*.mkv;")) << parts[mediaAt + 1].toStdString();
        EXPECT_EQ(parts[mediaAt + 1].count("*."), MediaExtensions().size());
        EXPECT_EQ(parts[4] + "|" + parts[5], "All files|*");
    }
    EXPECT_EQ(FileListDialogFilter(ctx.Strings.Main.dlgOpenFileList_Filter), "File list (*.LST)|*.lst");
}

// Files the type filter refuses are counted whichever way they come: chosen,
// dropped, from a folder or from a list. Files picked one by one (chosen,
// dropped) are taken when they are any media file; folders and lists keep the
// filter. The notice says how many, why, and offers to admit the media files.
TEST_F(FileListSources, RefusedFilesAreCountedFromEveryWay)
{
    const QString dir = tmp.mkdir("in");
    const QStringList media = {touch("in/a.mkv"), touch("in/b.mp4"), touch("in/c.webm")};
    const QString avi = touch("in/d.avi");
    const QString text = touch("in/notes.txt");
    const QString lst = tmp.write("list.lst", (media.join("\r\n") + "\r\n" + avi + "\r\n").toUtf8());
    ctx.AppParams.DragAcceptDirectories = true;

    const struct {
        const char* way;
        bool acceptAll;
        std::function<void(TFileListModel&)> add;
        int listed;
        QStringList refusedMedia; // sorted (a folder lists its files in no order)
        int refusedOther;
    } cases[] = {
        {"chosen", false, [&](TFileListModel& m) { AddChosenFiles(m, ctx, media + QStringList{avi, text}, screen); }, 4, {}, 1},
        {"dropped", false, [&](TFileListModel& m) { AddDroppedPaths(m, ctx, {media[0], avi, text}, screen); }, 2, {}, 1},
        // A folder's other files (the text) are not worth a word.
        {"folder", false, [&](TFileListModel& m) { AddFolder(m, ctx, dir, screen); }, 1, media, 0},
        {"dropped folder", false, [&](TFileListModel& m) { AddDroppedPaths(m, ctx, {dir}, screen); }, 1, media, 0},
        {"dropped folder and text", false, [&](TFileListModel& m) { AddDroppedPaths(m, ctx, {dir, text}, screen); }, 1, media, 1},
        {"list", false, [&](TFileListModel& m) { LoadFileList(m, ctx, lst, screen); }, 1, media, 0},
        // A file on the list already is listed, not left out.
        {"folder, one listed before", false,
         [&](TFileListModel& m) {
             AddChosenFiles(m, ctx, {media[1]}, screen);
             AddFolder(m, ctx, dir, screen);
         },
         2, {media[0], media[2]}, 0},
        {"chosen, all media", true, [&](TFileListModel& m) { AddChosenFiles(m, ctx, media + QStringList{avi, text}, screen); }, 4, {}, 1},
        {"folder, all media", true, [&](TFileListModel& m) { AddFolder(m, ctx, dir, screen); }, 4, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        ctx.AppParams.AcceptAllMediaFiles = c.acceptAll;
        TFileListModel m(ctx);
        c.add(m);
        EXPECT_EQ(m.RowCount(), c.listed);
        QStringList refused = m.RefusedFiles().Media;
        refused.sort();
        EXPECT_EQ(refused, c.refusedMedia);
        EXPECT_EQ(m.RefusedFiles().Other, c.refusedOther);
        const TRefusedNotice notice = RefusedFilesNotice(ctx.Strings, m.RefusedFiles());
        EXPECT_EQ(notice.Text.isEmpty(), c.refusedMedia.isEmpty() && c.refusedOther == 0);
        // Only media files can be admitted, and the hint names the option.
        EXPECT_EQ(notice.CanAdmit, !c.refusedMedia.isEmpty());
        EXPECT_EQ(notice.Text.contains("Accept all media files"), !c.refusedMedia.isEmpty()) << qPrintable(notice.Text);
        if (!c.refusedMedia.isEmpty())
            EXPECT_TRUE(notice.Text.startsWith(QString::number(c.refusedMedia.size()) + " file(s) not added: only AVI"))
                << qPrintable(notice.Text);
        EXPECT_EQ(notice.Text.contains(QString::number(c.refusedOther) + " file(s) not added: they are not video"),
                  c.refusedOther > 0)
            << qPrintable(notice.Text);
        // What the note's button does: the refused media files come in as chosen.
        AddChosenFiles(m, ctx, m.RefusedFiles().Media, screen);
        EXPECT_EQ(m.RowCount(), c.listed + c.refusedMedia.size());
        m.ResetRefusedCount();
        EXPECT_EQ(m.RefusedCount(), 0);
    }
}

// With every media file taken, a folder added again does not take back the
// outputs this session wrote into it.
TEST_F(FileListSources, FolderSkipsThisSessionsOutputs)
{
    const QString dir = tmp.mkdir("films");
    touch("films/film.mkv");
    touch("films/film.mp3");
    touch("films/older.mp3");
    ctx.AppParams.AcceptAllMediaFiles = true;
    ctx.SessionOutputs.insert(dir + "/film.mp3");
    TFileListModel m(ctx);
    AddFolder(m, ctx, dir, screen);
    QStringList names = Names(m);
    names.sort();
    EXPECT_EQ(names, QStringList({"film.mkv", "older.mp3"}));
}

} // namespace
