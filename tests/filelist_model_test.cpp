// The file list model: which files get in, the rows a file gets (chapter rows
// on real media with chapters), the duplicate index through every change, the
// check actions, removal with renumbering, sorting and moving.
#include "filelist/fileicons.h"
#include "filelist/filelistmodel.h"
#include "filelist/filelistops.h"

#include "appcore/appcontext.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <functional>
#include <mutex>

#include <gtest/gtest.h>

using namespace varnello;

namespace {

// The MediaInfo library path, handed to the analysis through UseRealTools.
const QString kMediaInfoLib = QStringLiteral("/usr/lib/x86_64-linux-gnu/libmediainfo.so.0");

// Counts a signal's emissions.
struct SignalCount {
    int n = 0;
    template <typename Sender, typename Signal> SignalCount(Sender* s, Signal sig)
    {
        QObject::connect(s, sig, [this] { ++n; });
    }
    int count() const { return n; }
    void clear() { n = 0; }
};

class FileListModel : public ::testing::Test {
protected:
    // Each test gets its own context and temporary folder, and tests change ctx.AppParams before
    // or between adds.
    TAppContext ctx;
    testenv::TempDir tmp;

    // Writes a file under the temporary folder and returns its path. The content is one byte by
    // default, so the file exists and is not empty.
    QString touch(const QString& name, const QByteArray& bytes = "x") const { return tmp.write(name, bytes); }

    // The real tools, so analysis runs as in the program.
    void UseRealTools(TFileListModel& m)
    {
        // The model calls this provider for its tools, and the lambda reaches ctx.Process through
        // this. The fixture must therefore outlive the model; both live for one test only.
        m.SetMediaToolsProvider([this] {
            return TMediaTools{testenv::ToolOnPath("ffmpeg"), testenv::ToolOnPath("ffprobe"), kMediaInfoLib,
                               ConsoleToolReader(ctx.Process)};
        });
    }

    // The file names of all rows, in row order, taken from the full paths.
    static QStringList Names(const TFileListModel& m)
    {
        QStringList out;
        for (int r = 0; r < m.RowCount(); ++r)
            out << QFileInfo(m.GetNgFullFileName(r)).fileName();
        return out;
    }
    // The colNo cell of every row, in row order.
    static QList<qint64> Numbers(const TFileListModel& m)
    {
        QList<qint64> out;
        for (int r = 0; r < m.RowCount(); ++r)
            out << m.Int(r, colNo);
        return out;
    }
};

TEST_F(FileListModel, TypeFilterAndExistence)
{
    struct Case {
        const char* name;
        bool acceptAll;
        bool added;
        TTypeFilter filter = TTypeFilter::Setting;
    };
    // AnyMedia stands for a file chosen by hand, which the avi-only setting does not restrict.
    constexpr TTypeFilter named = TTypeFilter::AnyMedia; // a file picked by hand
    // Under the setting, only the avi family is taken unless AcceptAllMediaFiles is on. The
    // extension is compared without case, and "XviD" and "DIVX" count. Only the last extension
    // counts, so "archive.avi.txt" is refused. Text files and names without an extension are
    // refused in every case, by hand or not.
    const Case cases[] = {
        {"film.avi", false, true},  {"film.XviD", false, true}, {"film.DIVX", false, true},
        {"film.mp4", false, false}, {"film.mp4", true, true},   {"film.mkv", true, true},
        {"notes.txt", true, false}, {"noext", true, false},     {"archive.avi.txt", false, false},
        {"film.mp4", false, true, named}, {"film.XviD", false, true, named}, {"notes.txt", false, false, named},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.acceptAll ? " all" : " avi") +
                     (c.filter == named ? " named" : ""));
        // Each case gets a fresh model. The parameter is set after construction, so the model
        // reads it when adding.
        TFileListModel m(ctx);
        ctx.AppParams.AcceptAllMediaFiles = c.acceptAll;
        EXPECT_EQ(m.AddToList(touch(c.name), true, c.filter), c.added ? arAdded : arNotAccepted);
        EXPECT_EQ(m.RowCount(), c.added ? 1 : 0);
    }

    // Missing files, a folder with a media name, an empty name: nothing.
    TFileListModel m(ctx);
    ctx.AppParams.AcceptAllMediaFiles = false;
    // A missing file, a folder with a media extension and a 5000-character name all give arNoFile.
    // The result for the empty name is not checked, only that nothing is added.
    EXPECT_EQ(m.AddToList(tmp.file("missing.avi"), true), arNoFile);
    EXPECT_EQ(m.AddToList(tmp.mkdir("folder.avi"), true), arNoFile);
    m.AddToList(QString(), true);
    EXPECT_EQ(m.AddToList(tmp.file(QString(5000, 'n') + ".avi"), true), arNoFile);
    EXPECT_EQ(m.RowCount(), 0);
}

TEST_F(FileListModel, RowCellsWithoutAnalysis)
{
    const QString f = touch("sub/Film One.avi", QByteArray(1234, 'a'));
    TFileListModel m(ctx);
    // Counts ListChanged, which the single add should emit once.
    SignalCount changed(&m, &TFileListModel::ListChanged);
    // A relative name with "." and ".." is made absolute first.
    const QString relative = QDir::current().relativeFilePath(tmp.path()) + "/sub/./../sub/Film One.avi";
    // The file is added unchecked.
    m.AddToList(relative, false);
    ASSERT_EQ(m.RowCount(), 1);
    EXPECT_EQ(changed.count(), 1);
    // The relative path with "." and ".." resolves to the file's absolute path, which the
    // full-name cell holds too.
    EXPECT_EQ(m.GetNgFullFileName(0), f);
    EXPECT_EQ(m.Text(0, colFullFileName), f);
    EXPECT_EQ(m.GetNgShortFileName(0), "Film One.avi");
    EXPECT_EQ(m.GetNgDirectory(0), tmp.path() + "/sub");
    EXPECT_EQ(m.Int(0, colNo), 1);
    EXPECT_FALSE(m.IsChecked(0));
    // Without an icon source colIcon is -1. The chapter number and times are -1 on this file row.
    EXPECT_EQ(m.Int(0, colIcon), -1);
    EXPECT_EQ(m.Int(0, colFileType), 0);
    EXPECT_EQ(m.Int(0, colChapterNo), -1);
    EXPECT_EQ(m.Int(0, colChapterStart), -1);
    EXPECT_EQ(m.Int(0, colChapterEnd), -1);
    EXPECT_EQ(m.Number(0, colSize), 1234);
    EXPECT_EQ(m.Text(0, colStatus), "Ready");
    // Number cells never written read as 0, texts as empty.
    EXPECT_EQ(m.Number(0, colDuration), 0);
    EXPECT_EQ(m.Int(0, colAudioBitrate), 0);
    EXPECT_EQ(m.Cell(0, colAudioChannels).toLongLong(), 0);
    EXPECT_TRUE(m.Text(0, colAudioCodec).isEmpty());
    EXPECT_FALSE(m.IsChapterRow(0));
    // Invalid rows give empty answers.
    for (int bad : {-1, 1, 100}) {
        EXPECT_FALSE(m.IsValidRowIndex(bad));
        EXPECT_TRUE(m.GetNgFullFileName(bad).isEmpty());
        EXPECT_TRUE(m.GetNgDirectory(bad).isEmpty());
        EXPECT_TRUE(m.GetNgShortFileName(bad).isEmpty());
        EXPECT_FALSE(m.Cell(bad, colNo).isValid());
        EXPECT_FALSE(m.IsChapterRow(bad));
    }
}

TEST_F(FileListModel, BlanksAtTheEndsOfANameArePartOfThePath)
{
    // The blanks stay in the stored path and in the duplicate lookup.
    const QString f = touch(" lead and trail .avi ");
    // " lead and trail .avi " has the extension "avi " (trimmed by the filter).
    TFileListModel m(ctx);
    m.AddToList(f, true);
    ASSERT_EQ(m.RowCount(), 1);
    EXPECT_EQ(m.GetNgFullFileName(0), f);
    EXPECT_TRUE(m.IsFileOnList(f));
}

// Names that differ only in letter case are two files on Linux: two rows.
TEST_F(FileListModel, DuplicatesAreTheSamePathExactly)
{
    const QString a = touch("Movie.AVI");
    const QString b = touch("movie.avi");
    TFileListModel m(ctx);
    EXPECT_EQ(m.AddToList(a, true), arAdded);
    // The same path again is refused, and the other spelling is added as a second file. A path
    // with "/./" normalises to the first file.
    EXPECT_EQ(m.AddToList(a, true), arAlreadyListed);
    EXPECT_EQ(m.AddToList(b, true), arAdded);
    EXPECT_EQ(m.AddToList(tmp.path() + "/./Movie.AVI", true), arAlreadyListed);
    EXPECT_EQ(Names(m), QStringList({"Movie.AVI", "movie.avi"}));
    EXPECT_TRUE(m.IsFileOnList(a));
    EXPECT_TRUE(m.IsFileOnList(b));
    // The lookup is exact: an upper-case spelling that was never added is not found.
    EXPECT_FALSE(m.IsFileOnList(tmp.path() + "/MOVIE.AVI"));
    EXPECT_FALSE(m.IsFileOnList(tmp.path() + "/other.avi"));
    // Removes movie.avi, leaving Movie.AVI, checked, as row 0.
    m.RemoveRowList({1});

    // The index follows removals, clearing and edits of the path cells.
    m.AddToList(touch("second.avi"), false);
    ASSERT_EQ(m.RowCount(), 2);
    // Movie.AVI was added checked and second.avi unchecked, so only Movie.AVI goes, and it leaves
    // the index.
    m.actRemoveChecked();
    EXPECT_FALSE(m.IsFileOnList(a));
    EXPECT_TRUE(m.IsFileOnList(tmp.file("second.avi")));
    // Editing the file name cell updates the index: the old path is no longer found and the new
    // one is.
    m.SetCell(0, colFileName, "renamed.avi");
    EXPECT_FALSE(m.IsFileOnList(tmp.file("second.avi")));
    EXPECT_TRUE(m.IsFileOnList(tmp.file("renamed.avi")));
    // Clearing empties the index too, so the same path can be added again.
    m.actClearFileList();
    EXPECT_FALSE(m.IsFileOnList(tmp.file("renamed.avi")));
    m.AddToList(a, true);
    EXPECT_EQ(m.RowCount(), 1);
}

TEST_F(FileListModel, CheckActionsAreOneChangeEach)
{
    TFileListModel m(ctx);
    // Rows 0, 2 and 4 start checked.
    for (int i = 0; i < 6; ++i)
        m.AddToList(touch(QString("f%1.avi").arg(i)), i % 2 == 0);
    ASSERT_EQ(m.GetNgCheckedCount(), 3);
    SignalCount data(&m, &QAbstractItemModel::dataChanged);
    SignalCount changed(&m, &TFileListModel::ListChanged);
    // A row's colours follow its check mark: the change covers whole rows.
    std::pair<int, int> columns{-1, -1};
    QObject::connect(&m, &QAbstractItemModel::dataChanged, [&columns](const QModelIndex& a, const QModelIndex& b) {
        columns = {a.column(), b.column()};
    });

    struct Step {
        std::function<void()> act;
        QList<bool> expected;
    };
    // Each step's expected marks follow from the state before it: inverting flips every row, and
    // checking rows 0 and 5 leaves the rest as they were.
    const Step steps[] = {
        {[&] { m.actCheckAll(); }, {true, true, true, true, true, true}},
        {[&] {
             // Repeated and out-of-range rows are ignored, so only rows 1 and 4 change.
             m.actUncheckSelected({4, 1, 1, 99, -3});
         },
         {true, false, true, true, false, true}},
        {[&] { m.actInvertSelection(); }, {false, true, false, false, true, false}},
        {[&] {
             m.actCheckSelected({0, 5});
         },
         {true, true, false, false, true, true}},
        {[&] { m.actUncheckAll(); }, {false, false, false, false, false, false}},
    };
    for (const Step& s : steps) {
        data.clear();
        changed.clear();
        s.act();
        QList<bool> got;
        for (int r = 0; r < m.RowCount(); ++r)
            got << m.IsChecked(r);
        EXPECT_EQ(got, s.expected);
        // Each action gives exactly one dataChanged and one ListChanged, however many rows change.
        // The range spans columns 0 to colCount - 1.
        EXPECT_EQ(data.count(), 1);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(columns, std::make_pair(0, int(colCount) - 1));
        EXPECT_EQ(m.GetNgCheckedCount(), int(s.expected.count(true)));
    }
}

TEST_F(FileListModel, RemoveCheckedRenumbers)
{
    TFileListModel m(ctx);
    // r2 and r4 start checked.
    for (int i = 1; i <= 5; ++i)
        m.AddToList(touch(QString("r%1.avi").arg(i)), i == 2 || i == 4);
    // The remaining rows keep their order, and colNo is renumbered from 1.
    m.actRemoveChecked();
    EXPECT_EQ(Names(m), QStringList({"r1.avi", "r3.avi", "r5.avi"}));
    EXPECT_EQ(Numbers(m), QList<qint64>({1, 2, 3}));
    EXPECT_EQ(m.GetNgCheckedCount(), 0);
    EXPECT_FALSE(m.IsFileOnList(tmp.file("r2.avi")));

    // Nothing checked: nothing goes. All checked: the list is cleared.
    m.actRemoveChecked();
    EXPECT_EQ(m.RowCount(), 3);
    m.actCheckAll();
    m.actRemoveChecked();
    EXPECT_EQ(m.RowCount(), 0);
    EXPECT_EQ(m.GetNgCheckedCount(), 0);
}

TEST_F(FileListModel, GridInfoCountsSelection)
{
    TFileListModel m(ctx);
    for (int i = 0; i < 4; ++i)
        m.AddToList(touch(QString("g%1.avi").arg(i)), i < 3);
    // Row 3 is given twice and row 17 does not exist. Each row counts at most once, so two rows
    // are selected: row 0, checked, and row 3, unchecked.
    const TGridInfo gi = m.GetGridInfo({0, 3, 3, 17});
    EXPECT_EQ(gi.RowCount, 4);
    EXPECT_EQ(gi.CheckedCount, 3);
    EXPECT_EQ(gi.UncheckedCount, 1);
    EXPECT_EQ(gi.SelectedCount, 2);
    EXPECT_EQ(gi.SelectedCheckedCount, 1);
    EXPECT_EQ(gi.SelectedUncheckedCount, 1);
}

TEST_F(FileListModel, SortAndMoveReallyReorderRows)
{
    TFileListModel m(ctx);
    // The sizes are 30, 10 and 20 in the add order b, c, a, and only c is unchecked.
    m.AddToList(touch("b.avi", QByteArray(30, 'x')), true);
    m.AddToList(touch("c.avi", QByteArray(10, 'x')), false);
    m.AddToList(touch("a.avi", QByteArray(20, 'x')), true);

    m.sort(colSize, Qt::AscendingOrder);
    EXPECT_EQ(Names(m), QStringList({"c.avi", "a.avi", "b.avi"}));
    EXPECT_FALSE(m.IsChecked(0));
    m.sort(colFileName, Qt::DescendingOrder);
    EXPECT_EQ(Names(m), QStringList({"c.avi", "b.avi", "a.avi"}));
    // Sorting by check mark puts unchecked rows first. b and a, both checked, keep their previous
    // order.
    m.sort(colActive, Qt::AscendingOrder);
    EXPECT_EQ(Names(m), QStringList({"c.avi", "b.avi", "a.avi"}));
    m.sort(colIcon, Qt::DescendingOrder); // not sortable
    EXPECT_EQ(Names(m), QStringList({"c.avi", "b.avi", "a.avi"}));
    // colNo keeps the number given when the row was added.
    EXPECT_EQ(Numbers(m), QList<qint64>({2, 1, 3}));

    // Row 2 (a) moves to the front.
    m.MoveRowList({2}, 0);
    EXPECT_EQ(Names(m), QStringList({"a.avi", "c.avi", "b.avi"}));
    // Qt's moveRows takes the destination as the row before which the moved rows land, so 3 puts
    // row 0 at the end.
    EXPECT_TRUE(m.moveRows(QModelIndex(), 0, 1, QModelIndex(), 3));
    EXPECT_EQ(Names(m), QStringList({"c.avi", "b.avi", "a.avi"}));
    // Rows 0 and 2, c and a, are moved to position 2, giving b, c, a.
    m.MoveRowList({0, 2}, 2);
    EXPECT_EQ(Names(m), QStringList({"b.avi", "c.avi", "a.avi"}));
    // Moves keep every file in the duplicate index.
    for (const char* n : {"a.avi", "b.avi", "c.avi"})
        EXPECT_TRUE(m.IsFileOnList(tmp.file(n)));
    // RenumNg numbers the rows 1 to n in their current order. Check marks moved with their rows,
    // so b and a are still checked.
    m.RenumNg();
    EXPECT_EQ(Numbers(m), QList<qint64>({1, 2, 3}));
    EXPECT_EQ(m.GetNgCheckedCount(), 2);
}

// Text columns sort alphabetically even in the C locale, whose code point
// order puts "Zebra" before "apple" and accented letters after "z".
TEST_F(FileListModel, TextColumnsSortAlphabeticallyInEveryLocale)
{
    // The default locale is saved and restored afterwards, since setDefault affects the whole
    // process.
    const QLocale before;
    TFileListModel m(ctx);
    for (const char* n : {"Zebra.avi", "banana.avi", "\u00c4pfel.avi", "Cherry.avi", "apple.avi"})
        m.AddToList(touch(QString::fromUtf8(n)), true);
    // In both locales the order ignores case and compares "Ä" as "a", so "Äpfel" comes before
    // "apple" by its third letter.
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        SCOPED_TRACE(qPrintable(locale.name()));
        QLocale::setDefault(locale);
        m.sort(colFileName, Qt::AscendingOrder);
        EXPECT_EQ(Names(m), QStringList({"\u00c4pfel.avi", "apple.avi", "banana.avi", "Cherry.avi", "Zebra.avi"}));
    }
    QLocale::setDefault(before);
}

TEST_F(FileListModel, IconsPerExtension)
{
    // A fake icon source. Only .avi names get an icon, numbered in turn from next, and every file
    // lookup is counted.
    struct Source : IFileIconSource {
        int asked = 0;
        int next = 0;
        int AddFileIcon(const QString& fileName) override
        {
            ++asked;
            return fileName.endsWith(".avi", Qt::CaseInsensitive) ? next++ : -1;
        }
        int AddIconImage(const QVariant& icon) override { return icon.isValid() ? next++ : -1; }
    } source;
    TFileIcons icons(&source);
    // Icons are keyed by extension, with or without the dot and in any case, so the second call
    // returns the first icon. An invalid image gives -1.
    EXPECT_EQ(icons.AddIcon("chapter", QVariant("picture")), 0);
    EXPECT_EQ(icons.AddIcon(".CHAPTER", QVariant("again")), 0);
    EXPECT_EQ(icons.AddIcon(".none", QVariant()), -1);

    ctx.AppParams.AcceptAllMediaFiles = true;
    TFileListModel m(ctx);
    m.SetFileIcons(&icons);
    m.AddToList(touch("a.avi"), true);
    m.AddToList(touch("b.AVI"), true);
    m.AddToList(touch("c.mkv"), true);
    m.AddToList(touch("d.mkv"), true);
    // Index 0 went to the "chapter" icon, so the avi icon is 1, shared by both avi files. The mkv
    // files get -1.
    EXPECT_EQ(m.Int(0, colIcon), 1);
    EXPECT_EQ(m.Int(1, colIcon), 1);
    EXPECT_EQ(m.Int(2, colIcon), -1);
    EXPECT_EQ(m.Int(3, colIcon), -1);
    // Each extension is asked for once; the failed mkv lookup is remembered too.
    EXPECT_EQ(source.asked, 2); // once per extension, a failure included
}

// ---- real media ------------------------------------------------------------------

TEST_F(FileListModel, ThreeChaptersGiveThreeChapterRows)
{
    const QString mkv = testenv::SharedMedia("mkv_chapters");
    // An empty path stops the test here.
    ASSERT_FALSE(mkv.isEmpty());
    ctx.AppParams.AcceptAllMediaFiles = true;
    // With full analysis and SplitChapters, a file with chapters gets a file row and one row per
    // chapter.
    ctx.AppParams.SplitChapters = true;
    ctx.AppParams.FileAnalysis = faFull;
    TFileIcons icons;
    TFileListModel m(ctx);
    UseRealTools(m);
    m.SetFileIcons(&icons);
    m.AddToList(mkv, true);
    // One file row and three chapter rows.
    ASSERT_EQ(m.RowCount(), 4);

    EXPECT_FALSE(m.IsChapterRow(0));
    // The file row is added unchecked, while its chapter rows below are checked.
    EXPECT_FALSE(m.IsChecked(0));
    EXPECT_EQ(m.Int(0, colMenu), 1);
    EXPECT_EQ(m.Int(0, colChapterCount), 3);
    EXPECT_GT(m.Number(0, colDuration), 5000);
    EXPECT_EQ(m.Text(0, colAudioCodec), "MP3");
    const qint64 size = QFileInfo(mkv).size();
    double chapterSizes = 0, chapterDurations = 0;
    for (int r = 1; r <= 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_TRUE(m.IsChapterRow(r));
        EXPECT_TRUE(m.IsChecked(r));
        EXPECT_EQ(m.Int(r, colNo), r + 1);
        EXPECT_EQ(m.Int(r, colChapterNo), r);
        // Chapter rows show the name indented by eight blanks. The path accessors still give the
        // real file's name and folder.
        EXPECT_EQ(m.GetNgShortFileName(r), "        " + QFileInfo(mkv).fileName());
        EXPECT_EQ(m.Text(r, colFullFileName), "        " + mkv);
        EXPECT_EQ(m.GetNgFullFileName(r), m.GetNgFullFileName(0));
        EXPECT_EQ(m.GetNgDirectory(r), m.GetNgDirectory(0));
        EXPECT_GE(m.Int(r, colChapterStart), 0);
        EXPECT_GT(m.Int(r, colChapterEnd), m.Int(r, colChapterStart));
        // Chapter sizes are whole bytes. Together they come within 3 percent of the file size, and
        // their durations within 100 ms of the file's.
        EXPECT_EQ(m.Int(r, colSize), qint64(m.Number(r, colSize))); // whole bytes
        chapterSizes += m.Number(r, colSize);
        chapterDurations += m.Number(r, colDuration);
    }
    EXPECT_FALSE(m.Text(1, colChapterTitle).isEmpty());
    EXPECT_EQ(m.Int(1, colChapterStart), 0);
    EXPECT_NEAR(chapterSizes, double(size), size * 0.03);
    EXPECT_NEAR(chapterDurations, m.Number(0, colDuration), 100);
    EXPECT_EQ(m.GetNgCheckedCount(), 3);

    // The file is on the list through every one of its rows: no second copy.
    m.AddToList(mkv, true);
    EXPECT_EQ(m.RowCount(), 4);
    EXPECT_TRUE(m.IsFileOnList(mkv));
    m.RemoveRowList({0});
    m.AddToList(mkv, true);
    EXPECT_EQ(m.RowCount(), 3);

    // Without analysis nothing tells of chapters: one row.
    ctx.AppParams.FileAnalysis = faNone;
    TFileListModel plain(ctx);
    plain.AddToList(mkv, true);
    EXPECT_EQ(plain.RowCount(), 1);
    EXPECT_TRUE(plain.IsChecked(0));
}

TEST_F(FileListModel, AnalysedCellsOfRealMedia)
{
    ctx.AppParams.AcceptAllMediaFiles = true;
    ctx.AppParams.FileAnalysis = faQuick;
    TFileListModel m(ctx);
    UseRealTools(m);
    const QString avi = testenv::SharedMedia("avi_mp3");
    const QString mp4 = testenv::SharedMedia("mp4_two_audio");
    const QString silent = testenv::SharedMedia("no_audio");
    const QString broken = testenv::SharedMedia("text_avi");
    const QString empty = testenv::SharedMedia("zero_bytes");
    for (const QString& f : {avi, mp4, silent, broken, empty})
        m.AddToList(f, true);
    ASSERT_EQ(m.RowCount(), 5);

    EXPECT_EQ(m.Text(0, colAudioCodec), "MP3");
    EXPECT_EQ(m.Int(0, colAudioBitrate), 128);
    EXPECT_EQ(m.Int(0, colAudioChannels), 1);
    EXPECT_TRUE(m.Text(0, colAudio).startsWith("MP3, 128 kbit/s")) << m.Text(0, colAudio).toStdString();
    EXPECT_TRUE(m.Text(0, colAudio).endsWith("Channels: 1")) << m.Text(0, colAudio).toStdString();
    EXPECT_TRUE(m.Text(0, colVideo).contains(" x ")) << m.Text(0, colVideo).toStdString();
    EXPECT_GT(m.Number(0, colDuration), 2500);
    EXPECT_EQ(m.Text(1, colAudioCodec), "AAC");
    EXPECT_TRUE(m.Text(2, colAudio).isEmpty());
    EXPECT_EQ(m.Int(2, colAudioBitrate), 0);
    EXPECT_FALSE(m.Text(2, colVideo).isEmpty());
    // Files whose analysis finds nothing keep their row with empty cells.
    for (int r : {3, 4}) {
        EXPECT_EQ(m.Number(r, colDuration), 0);
        EXPECT_TRUE(m.Text(r, colAudio).isEmpty());
        EXPECT_TRUE(m.Text(r, colVideo).isEmpty());
        EXPECT_EQ(m.Text(r, colStatus), "Ready");
    }
    EXPECT_EQ(m.Number(4, colSize), 0);

    // The file's own tags fill the tag cells.
    const QString tagged = tmp.file("tagged.mp3");
    ASSERT_TRUE(
        testenv::MakeMedia(tagged, {"-f", "lavfi", "-i", "sine=duration=1", "-c:a", "libmp3lame", "-metadata",
                                    "title=Tune", "-metadata", "artist=Band", "-metadata", "album=Disc", "-metadata",
                                    "date=1999", "-metadata", "genre=Jazz", "-metadata", "track=3/12"}));
    m.AddToList(tagged, true);
    ASSERT_EQ(m.RowCount(), 6);
    EXPECT_EQ(m.Text(5, colTagTitle), "Tune");
    EXPECT_EQ(m.Text(5, colTagArtist), "Band");
    EXPECT_EQ(m.Text(5, colTagAlbum), "Disc");
    EXPECT_EQ(m.Text(5, colTagYear), "1999");
    EXPECT_EQ(m.Text(5, colTagGenre), "Jazz");
    EXPECT_EQ(m.Text(5, colTagTrackNo), "3 / 12");
}


// Processes the list's events until done() holds or five seconds pass.
bool WaitUntil(const std::function<bool()>& done)
{
    // processEvents lets results queued from the analysis threads reach the model on this thread.
    // done() is checked once more at the end, so the result reflects the final state.
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

// In the background, rows are listed in the order they were added and each
// takes its own analysis, whatever order the analyses end in; the first
// file's analysis here ends last.
TEST_F(FileListModel, BackgroundRowsKeepAddOrderWhileAnalysesEndInAnotherOrder)
{
    ctx.AppParams.FileAnalysis = faQuick;
    TFileListModel m(ctx);
    m.SetBackgroundAnalysis(true);
    // Two worker threads. f0 blocks one of them, so the other runs f1 to f4.
    m.SetAnalysisThreads(2);
    std::atomic<bool> releaseFirst{false};
    std::atomic<int> finished{0};
    QStringList order; // the files in the order their analyses ended
    std::mutex orderLock;
    // The analyzer runs on worker threads, so the shared list is guarded by the mutex and the
    // counter is atomic.
    m.SetRowAnalyzer([&](const QString& f) {
        // The file number comes from the base name, so "f3" gives 3.
        const int n = QFileInfo(f).baseName().mid(1).toInt();
        if (n == 0) {
            QElapsedTimer t;
            t.start();
            // f0 waits until it is released, at most five seconds, so the test cannot hang.
            while (!releaseFirst && t.elapsed() < 5000)
                QThread::msleep(2);
        }
        TRowAnalysis a;
        // Each file gets results of its own, a duration of 1000 * (n + 1) ms, so a result landing
        // in the wrong row would show.
        a.DurationMs = 1000.0 * (n + 1);
        a.Tags.Title = QStringLiteral("title %1").arg(n);
        a.HasAudio = true;
        a.Audio.Codec = QStringLiteral("MPEG Audio (MP3)");
        a.Audio.Bitrate = 100 + n;
        {
            const std::lock_guard<std::mutex> lock(orderLock);
            order << QFileInfo(f).fileName();
        }
        ++finished;
        return a;
    });
    QList<std::pair<int, int>> progress;
    QObject::connect(&m, &TFileListModel::AnalysisProgress, [&](int done, int total) { progress.append({done, total}); });
    int listChanges = 0;
    QObject::connect(&m, &TFileListModel::ListChanged, [&] { ++listChanges; });

    m.BeginAddBatch();
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(m.AddToList(touch(QString("f%1.avi").arg(i)), true), arAdded);
    m.EndAddBatch();
    // Between BeginAddBatch and EndAddBatch, the five adds give one ListChanged.
    EXPECT_EQ(listChanges, 1); // one refresh for the burst
    // Listed at once, in add order, waiting.
    ASSERT_EQ(Names(m), (QStringList{"f0.avi", "f1.avi", "f2.avi", "f3.avi", "f4.avi"}));
    EXPECT_EQ(m.PendingAnalysisCount(), 5);
    // The rows are listed before their analyses end, with status "Analysing..." and no facts yet.
    EXPECT_EQ(m.Text(0, colStatus), "Analysing...");
    EXPECT_FALSE(m.RowFacts(0).Analysed);

    // Four end while the first still runs; they fill in their own rows.
    ASSERT_TRUE(WaitUntil([&] { return m.PendingAnalysisCount() == 1; }));
    EXPECT_TRUE(m.IsAnalysisPending(0));
    for (int r = 1; r < 5; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(m.DurationMs(r), 1000.0 * (r + 1));
        EXPECT_EQ(m.Text(r, colTagTitle), QString("title %1").arg(r));
        EXPECT_EQ(m.RowFacts(r).AudioBitrateKbps, 100 + r);
        EXPECT_EQ(m.Text(r, colAudioCodec), "MP3");
        EXPECT_EQ(m.Text(r, colStatus), "Ready");
    }
    // The list stays usable meanwhile: sorting moves the waiting row, and its
    // analysis still finds it.
    m.sort(colDuration, Qt::DescendingOrder);
    EXPECT_EQ(Names(m).last(), "f0.avi");
    releaseFirst = true;
    ASSERT_TRUE(WaitUntil([&] { return m.PendingAnalysisCount() == 0; }));
    // f0 ends last but fills its own row, now row 4, with its own duration and title.
    EXPECT_EQ(order.last(), "f0.avi");
    EXPECT_EQ(m.GetNgFullFileName(4), tmp.file("f0.avi"));
    EXPECT_EQ(m.DurationMs(4), 1000.0);
    EXPECT_EQ(m.Text(4, colTagTitle), "title 0");
    EXPECT_TRUE(m.RowFacts(4).Analysed);
    ASSERT_FALSE(progress.isEmpty());
    // Progress starts at 0 of 5 and ends at 5 of 5.
    EXPECT_EQ(progress.first(), std::make_pair(0, 5));
    EXPECT_EQ(progress.last(), std::make_pair(5, 5));
    // The progress text groups thousands with commas, and it is empty once every analysis is done.
    EXPECT_EQ(AnalysisProgressText(ctx.Strings, 2345, 10000), "Analysing 2,345 of 10,000");
    EXPECT_TRUE(AnalysisProgressText(ctx.Strings, 5, 5).isEmpty());
}

// Rows removed while their analysis runs are not brought back by it, and
// analyses given up leave the rest of the list as it is.
TEST_F(FileListModel, BackgroundAnalysisOfRemovedRowsIsDropped)
{
    ctx.AppParams.FileAnalysis = faFull;
    TFileListModel m(ctx);
    m.SetBackgroundAnalysis(true);
    // With one thread, a's analysis blocks the thread and the others wait in the queue.
    m.SetAnalysisThreads(1);
    std::atomic<bool> release{false};
    m.SetRowAnalyzer([&](const QString&) {
        while (!release)
            QThread::msleep(2);
        TRowAnalysis a;
        a.DurationMs = 5000;
        return a;
    });
    m.AddToList(touch("a.avi"), true);
    m.AddToList(touch("b.avi"), false);
    m.AddToList(touch("c.avi"), true);
    // a and c are removed while their analyses run or wait.
    m.actRemoveChecked(); // a and c go; b stays, unchecked
    ASSERT_EQ(Names(m), QStringList{"b.avi"});
    release = true;
    // EnsureAnalysed waits for the remaining analyses. Their results do not bring the removed rows
    // back, and b gets its duration while keeping its unchecked mark.
    m.EnsureAnalysed();
    EXPECT_EQ(m.RowCount(), 1);
    EXPECT_EQ(m.PendingAnalysisCount(), 0);
    EXPECT_EQ(m.DurationMs(0), 5000);
    EXPECT_FALSE(m.IsChecked(0));

    // Given up: queued analyses never run, the rows stay as listed.
    release = false;
    m.AddToList(touch("d.avi"), true);
    m.AddToList(touch("e.avi"), true);
    // The release lets a running analysis finish, and StopAnalysis drops the queued ones. The rows
    // added meanwhile stay listed.
    release = true;
    m.StopAnalysis();
    EXPECT_EQ(m.RowCount(), 3);
}

} // namespace
