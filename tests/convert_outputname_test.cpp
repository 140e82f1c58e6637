// Output names: the directory by mode and by the unattended switches, chapter
// names, the three collision policies and the input path of a row. Every case
// works inside the test's own folder; existing files are made there first.
#include "convert/outputname.h"
#include "convert_testutil.h"
#include "support/fileutil.h"
#include "support/shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace varnello;
using namespace convtest;

// A fresh instance for each case keeps the files one case makes out of the next. It gives a
// temporary folder, the default output settings, empty run parameters and a row for
// "videos/clip.avi". Cases change any of these before calling Name.
struct Naming {
    testenv::TempDir tmp;
    // Only the combo indexes and the custom folder text are changed by the cases; the rest keeps
    // the program's defaults.
    TOutputSettings out = Defaults().Output;
    TRunParams run;
    TAppStrings strings;
    TListRowInfo row;

    // The input file is made for real, so cases that name the input itself as the output can see
    // it on disk.
    Naming()
    {
        row.RowIndex = 0;
        row.Directory = tmp.path() + "/videos";
        row.FileName = "clip.avi";
        // The row's folder is made first, so it exists in every case, even in those that touch no
        // file in it.
        QDir().mkpath(row.Directory);
        touch("videos/clip.avi");
    }
    // One byte is enough: naming only looks at whether a path exists.
    void touch(const QString& rel) const { tmp.write(rel, "x"); }
    // Turns a path relative to the test folder into the absolute path that GetOutputFileName
    // returns, so the table can stay relative.
    QString at(const QString& rel) const { return tmp.file(rel); }

    // Flattens TOutputName into plain values that the table compares against string literals.
    struct Result {
        QString name, status, err;
        bool close = false;
    };
    // The context carries no reservation list here; only ReservedNamesCountAsTaken and
    // NamedDeviceOrPipeIsNeverNumbered pass one.
    Result Name(const QString& ext, bool chapter = false)
    {
        const TOutputName o = GetOutputFileName(row, ext, chapter, TNamingContext{out, run, strings});
        // The table below names the skip verdict "skip" and a stop by its message.
        return Result{o.Path, o.Status, o.Verdict == TNamingVerdict::Skip ? QStringLiteral("skip") : o.Message,
                      o.CloseProgram};
    }
};

// One row of the table: setup runs on a fresh Naming, then Name(ext, chapter) is called and all
// three strings are compared.
struct NameCase {
    const char* name;
    std::function<void(Naming&)> setup;
    const char* ext;
    bool chapter;
    const char* want; // relative to the test folder ("" for an empty result)
    // Empty when no collision happened; otherwise "OK - Renamed", "OK - Overwritten" or "Skipped".
    const char* status;
    // "skip" for the skip verdict, otherwise the verdict's message; empty for a plain result.
    const char* err;
};

TEST(ConvertOutputName, Table)
{
    // In cbOutputExists, index 1 overwrites, 2 skips, and -1 (nothing selected) renames like the
    // default. In cbOutDirMode, index 4 takes the folder from cbOutDir's text.
    const NameCase cases[] = {
        {"same folder", [](Naming&) {}, ".mp3", false, "videos/clip.mp3", "", ""},
        {"rename", [](Naming& n) { n.touch("videos/clip.mp3"); }, ".mp3", false, "videos/clip_001.mp3", "OK - Renamed",
         ""},
        {"rename again",
         [](Naming& n) {
             // Both the plain name and its first number are taken, so the counter moves on to 002;
             // numbers are padded to three digits.
             n.touch("videos/clip.mp3");
             n.touch("videos/clip_001.mp3");
         },
         ".mp3", false, "videos/clip_002.mp3", "OK - Renamed", ""},
        {"overwrite",
         [](Naming& n) {
             n.touch("videos/clip.mp3");
             // Overwrite keeps the plain name and reports it in the status instead of leaving it
             // empty.
             n.out.cbOutputExists.SetItemIndex(1);
         },
         ".mp3", false, "videos/clip.mp3", "OK - Overwritten", ""},
        {"overwrite never replaces the input",
         [](Naming& n) {
             // The input is song.mp3 in the same folder, so its ".mp3" output would be the input
             // itself; the overwrite policy gives way to a rename.
             n.row.FileName = "song.mp3";
             n.touch("videos/song.mp3");
             n.out.cbOutputExists.SetItemIndex(1);
         },
         ".mp3", false, "videos/song_001.mp3", "OK - Renamed", ""},
        {"overwrite never replaces the input reached through a link",
         [](Naming& n) {
             n.row.FileName = "song.mp3";
             n.touch("videos/song.mp3");
             // "linked" points at "videos", so linked/song.mp3 is the input under another
             // spelling. The expected rename shows the comparison goes through the link, while the
             // returned path keeps the link's spelling.
             QFile::link(n.at("videos"), n.at("linked"));
             n.out.cbOutDirMode.SetItemIndex(4);
             n.out.cbOutDir.Text = n.at("linked");
             n.out.cbOutputExists.SetItemIndex(1);
         },
         ".mp3", false, "linked/song_001.mp3", "OK - Renamed", ""},
        {"skip",
         [](Naming& n) {
             // A skipped row still returns the existing path, with the status and a Skip verdict.
             n.touch("videos/clip.mp3");
             n.out.cbOutputExists.SetItemIndex(2);
         },
         ".mp3", false, "videos/clip.mp3", "Skipped", "skip"},
        {"no policy selected renames",
         [](Naming& n) {
             n.touch("videos/clip.mp3");
             n.out.cbOutputExists.SetItemIndex(-1);
         },
         ".mp3", false, "videos/clip_001.mp3", "OK - Renamed", ""},
        {"command line policy wins",
         [](Naming& n) {
             // bOverwriteParams makes run.Overwrite win over the combo, whatever index the combo
             // holds.
             n.touch("videos/clip.mp3");
             n.out.cbOutputExists.SetItemIndex(0);
             n.run.bOverwriteParams = true;
             n.run.Overwrite = opSkip;
         },
         ".mp3", false, "videos/clip.mp3", "Skipped", "skip"},
        {"a dangling link is taken", [](Naming& n) { QFile::link(n.at("nowhere"), n.at("videos/clip.mp3")); }, ".mp3",
         false, "videos/clip_001.mp3", "OK - Renamed", ""},
        {"custom folder with trailing slash",
         [](Naming& n) {
             // Blanks around the text and the trailing slash are dropped, giving out/clip.wav with
             // a single slash.
             n.out.cbOutDirMode.SetItemIndex(4);
             n.out.cbOutDir.Text = "  " + n.at("out/") + " ";
         },
         ".wav", false, "out/clip.wav", "", ""},
        {"unattended output file next to the input",
         [](Naming& n) {
             // A bare OutFile lands next to the input, and its own ".mp3" wins over the ".wav"
             // passed in.
             n.run.bAutoConvert = true;
             n.run.OutFile = "result.mp3";
         },
         ".wav", false, "videos/result.mp3", "", ""},
        {"unattended output file in the output folder",
         [](Naming& n) {
             // With an OutDir, the bare OutFile is put there instead of next to the input.
             n.run.bAutoConvert = true;
             n.run.OutFile = "result.mp3";
             n.run.OutDir = n.at("cli");
         },
         ".wav", false, "cli/result.mp3", "", ""},
        {"unattended output file with its own folder",
         [](Naming& n) {
             // An OutFile that has its own folder ignores OutDir.
             n.run.bAutoConvert = true;
             n.run.OutFile = n.at("own/result.ogg");
             n.run.OutDir = n.at("cli");
         },
         ".wav", false, "own/result.ogg", "", ""},
        {"unattended output folder is created",
         [](Naming& n) {
             // Two missing levels and a trailing slash: the expected path has no double slash.
             n.run.bAutoConvert = true;
             n.run.OutDir = n.at("new/deeper/");
         },
         ".mp3", false, "new/deeper/clip.mp3", "", ""},
        {"output folder only counts when unattended", [](Naming& n) { n.run.OutDir = n.at("cli"); }, ".mp3", false,
         "videos/clip.mp3", "", ""},
        {"chapter with title",
         [](Naming& n) {
             // The number is padded to two digits, the title is trimmed, and the leading blanks of
             // the file name are dropped from the base.
             n.row.ChapterNo = 3;
             n.row.ChapterTitle = " Intro ";
             n.row.FileName = "    clip.avi";
         },
         ".mp3", true, "videos/clip - 03 - Intro.mp3", "", ""},
        {"chapter without title", [](Naming& n) { n.row.ChapterNo = 3; }, ".mp3", true,
         "videos/clip - 03 - Chapter 03.mp3", "", ""},
        {"chapter title starting with a digit",
         [](Naming& n) {
             // A title that starts with a digit replaces the "NN - " part, so the name carries
             // only "clip - 1984 Live".
             n.row.ChapterNo = 2;
             n.row.ChapterTitle = "1984 Live";
         },
         ".mp3", true, "videos/clip - 1984 Live.mp3", "", ""},
        {"chapter title with invalid characters",
         [](Naming& n) {
             // ':' and '?' each become '_'; the "1" inside the title is left alone.
             n.row.ChapterNo = 1;
             n.row.ChapterTitle = "Part 1: Intro?";
         },
         ".m4a", true, "videos/clip - 01 - Part 1_ Intro_.m4a", "", ""},
        {"chapter title with a slash and a quote stays in the folder",
         [](Naming& n) {
             // '/' becomes '_' and '"' becomes '\'', so ".." stays inside one name and never
             // becomes a folder step.
             n.row.ChapterNo = 12;
             n.row.ChapterTitle = "../up \"there\"";
         },
         ".mp3", true, "videos/clip - 12 - .._up 'there'.mp3", "", ""},
        {"chapter of an unattended output file",
         [](Naming& n) {
             // In chapter mode the base comes from OutFile without its extension, and the
             // extension passed in (".wav") is used instead of OutFile's ".mp3".
             n.run.bAutoConvert = true;
             n.run.OutFile = "result.mp3";
             n.row.ChapterNo = 4;
         },
         ".wav", true, "videos/result - 04 - Chapter 04.wav", "", ""},
        {"chapter name collides",
         [](Naming& n) {
             // The number is added after the whole chapter name, before the extension.
             n.row.ChapterNo = 1;
             n.row.ChapterTitle = "A";
             n.touch("videos/clip - 01 - A.mp3");
         },
         ".mp3", true, "videos/clip - 01 - A_001.mp3", "OK - Renamed", ""},
        {"one of several audio streams, with its language",
         [](Naming& n) {
             // AudioTrack counts from 0 while the name counts from 1: track 1 appears as "2".
             n.row.AudioTrack = 1;
             n.row.AudioTrackLabel = "deu";
         },
         ".mp3", false, "videos/clip - 2 - deu.mp3", "", ""},
        {"an audio stream without language or title", [](Naming& n) { n.row.AudioTrack = 0; }, ".ac3", false,
         "videos/clip - 1.ac3", "", ""},
        {"an audio stream's title stays a name in the folder",
         [](Naming& n) {
             // Besides the replacements seen for chapters, the newline becomes a blank and the run
             // of x's is shortened.
             n.row.AudioTrack = 2;
             n.row.AudioTrackLabel = "../Director: \"cut\"\n" + QString(100, 'x');
         },
         ".mp3", false, "videos/clip - 3 - .._Director_ 'cut' xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx.mp3", "", ""},
        {"an audio stream of a chapter",
         [](Naming& n) {
             // The chapter part comes first and the track part after it.
             n.row.ChapterNo = 2;
             n.row.ChapterTitle = "Intro";
             n.row.AudioTrack = 1;
             n.row.AudioTrackLabel = "eng";
         },
         ".mp3", true, "videos/clip - 02 - Intro - 2 - eng.mp3", "", ""},
        {"an audio stream's name collides",
         [](Naming& n) {
             // The collision number follows the track label.
             n.row.AudioTrack = 0;
             n.row.AudioTrackLabel = "eng";
             n.touch("videos/clip - 1 - eng.mp3");
         },
         ".mp3", false, "videos/clip - 1 - eng_001.mp3", "OK - Renamed", ""},
        {"input without extension",
         [](Naming& n) {
             // An input without an extension simply gets the new one appended.
             n.row.FileName = "raw";
             n.touch("videos/raw");
         },
         ".mp3", false, "videos/raw.mp3", "", ""},
        {"dots in the folder are no extension",
         [](Naming& n) {
             // Only the file name is searched for an extension, so "v.1" stays whole; the folder
             // need not exist.
             n.row.Directory = n.at("v.1");
             n.row.FileName = "clip";
         },
         ".mp3", false, "v.1/clip.mp3", "", ""},
    };
    for (const NameCase& c : cases) {
        Naming n;
        c.setup(n);
        const Naming::Result r = n.Name(c.ext, c.chapter);
        // A case that expects no name compares against a null QString, the same value an empty
        // result gives.
        const QString want = *c.want ? n.at(c.want) : QString();
        EXPECT_EQ(r.name, want) << c.name;
        EXPECT_EQ(r.status, QString::fromUtf8(c.status)) << c.name;
        EXPECT_EQ(r.err, QString::fromUtf8(c.err)) << c.name;
        // No case in this table is one that asks the program to close.
        EXPECT_FALSE(r.close) << c.name;
    }
}

// An audio stream's label gives way so that the whole name, and its
// numbered form, fit the 255 bytes of a file name; it is cut between
// characters, so the name stays valid UTF-8.
TEST(ConvertOutputName, LongTrackLabelsFitAFileName)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xB5"); // four bytes, a surrogate pair
    const QString cjk = QString::fromUtf8("\xE9\x9F\xB3");       // three bytes
    struct Case {
        const char* name;
        int baseBytes; // of the input's name without ".avi"
        QString label;
        QString wantLabel; // empty: only checked to fit
    };
    // 238 b's + " - 2" + ".mp3" is 246 bytes, and 246 + 7 = 253 fits 255. Adding " - eng" gives
    // 252 + 7 = 259, so the label is dropped whole. With 200 b's there are 255 - 218 = 37 bytes of
    // room, which is nine four-byte characters.
    const Case cases[] = {
        {"short name, emoji title past 60 characters", 4, "x" + emoji.repeated(60), "x" + emoji.repeated(29)},
        {"200-byte name, emoji title", 200, emoji.repeated(60), ""},
        {"200-byte name, three-byte characters", 200, cjk.repeated(60), ""},
        {"name with no room for a label", 238, "eng", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Naming n;
        const QString base = QString(c.baseBytes, 'b');
        n.row.FileName = base + ".avi";
        n.row.AudioTrack = 1;
        n.row.AudioTrackLabel = c.label;
        // The byte limit is per file name, so only the last path component is measured.
        const QString name = QFileInfo(n.Name(".mp3").name).fileName();
        // Counted in the bytes the file system gets, not in UTF-16 units.
        const QByteArray bytes = QFile::encodeName(name);
        EXPECT_EQ(QFile::decodeName(bytes), name); // nothing cut inside a character
        EXPECT_FALSE(name.contains(QChar(QChar::ReplacementCharacter)));
        EXPECT_LE(bytes.size() + 7, kMaxFileNameBytes) << bytes.size(); // room for "_100000"
        ASSERT_TRUE(name.startsWith(base + " - 2")) << qPrintable(name);
        ASSERT_TRUE(name.endsWith(".mp3"));
        // "-" marks the case where the label is dropped whole.
        if (c.wantLabel == "-")
            EXPECT_EQ(name, base + " - 2.mp3");
        else if (!c.wantLabel.isEmpty())
            EXPECT_EQ(name, base + " - 2 - " + c.wantLabel + ".mp3");
        else
            EXPECT_GT(bytes.size() + 7, kMaxFileNameBytes - 4) << "the label was cut further than needed";
    }
}

TEST(ConvertOutputName, SystemFolders)
{
    // An empty custom folder is the desktop, the box's start value, never "/".
    const struct {
        // mode is the cbOutDirMode index; csidl is the folder id that ShellFolderPath resolves for
        // the expected path.
        int mode, csidl;
        const char* custom;
    } cases[] = {{1, 16, ""}, {2, 13, ""}, {3, 5, ""}, {4, 16, ""}, {4, 16, " \t "}};
    for (const auto& c : cases) {
        Naming n;
        n.out.cbOutDirMode.SetItemIndex(c.mode);
        n.out.cbOutDir.Text = c.custom;
        // The home folder is the fallback ShellFolderPath is given; normalizing lets the expected
        // path be compared as a string.
        const QString dir = NormalizeDirName(ShellFolderPath(c.csidl, QDir::homePath()));
        QString want = dir + "/clip.mp3";
        if (QFileInfo::exists(want)) // a real file there is renamed, not touched
            continue;
        EXPECT_EQ(n.Name(".mp3").name, want) << c.mode << c.custom;
    }
}

// "blocker" is a file, so "blocker/sub" can never be created.
TEST(ConvertOutputName, UnattendedFolderThatCannotBeMade)
{
    for (const int silent : {0, 1, 2}) {
        Naming n;
        n.touch("blocker");
        n.run.bAutoConvert = true;
        n.run.OutDir = n.at("blocker/sub");
        n.run.Silent = silent;
        const Naming::Result r = n.Name(".mp3");
        // Silent levels 0 and 1 give an empty name, the message and a request to close; level 2
        // keeps the path with no error and no close.
        if (silent < 2) {
            EXPECT_EQ(r.name, "");
            EXPECT_EQ(r.err, "Couldn't create directory \"" + n.at("blocker/sub") + "\" !");
            EXPECT_TRUE(r.close);
        } else {
            EXPECT_EQ(r.name, n.at("blocker/sub/clip.mp3"));
            EXPECT_EQ(r.err, "");
            EXPECT_FALSE(r.close);
        }
    }
}

TEST(ConvertOutputName, RelativeFoldersBecomeAbsolute)
{
    Naming n;
    const QString old = QDir::currentPath();
    // If the switch fails, the test stops before anything depends on the current folder.
    ASSERT_TRUE(QDir::setCurrent(n.tmp.path()));
    n.out.cbOutDirMode.SetItemIndex(4);
    n.out.cbOutDir.Text = "-rel";
    const QString name = n.Name(".mp3").name;
    // Restored before the checks, so the process leaves the test folder even when a check fails.
    QDir::setCurrent(old);
    EXPECT_EQ(name, QDir(n.tmp.path()).absoluteFilePath("-rel/clip.mp3"));
    EXPECT_TRUE(name.startsWith('/'));
}

TEST(ConvertOutputName, InputPathOfARow)
{
    const struct {
        const char *full, *dir, *name, *want;
    } cases[] = {
        {"", "/videos", "clip.avi", "/videos/clip.avi"},
        {"", "/", "a.avi", "/a.avi"},
        {"", "/videos/", "   clip.avi", "/videos/clip.avi"},
        {"", "", "clip.avi", "clip.avi"},
        {"/videos/ lead blank.avi", "/videos", "lead blank.avi", "/videos/ lead blank.avi"},
    };
    for (const auto& c : cases) {
        TListRowInfo row;
        row.FullFileName = c.full;
        row.Directory = c.dir;
        row.FileName = c.name;
        EXPECT_EQ(RowInputPath(row), c.want) << c.want;
    }
}

TEST(ConvertOutputName, UniqueFileNameWidthsAndSeparators)
{
    testenv::TempDir tmp;
    const QString f = tmp.write("a.b.mp3", "x");
    EXPECT_EQ(UniqueFileName(tmp.file("free.mp3"), "_", 3), tmp.file("free.mp3"));
    EXPECT_EQ(UniqueFileName(f, "_", 3), tmp.file("a.b_001.mp3"));
    EXPECT_EQ(UniqueFileName(f, " - ", 1), tmp.file("a.b - 1.mp3"));
    // With -1 to -9 taken at width 1, the number grows past the width to "10".
    for (int i = 1; i <= 9; ++i)
        tmp.write(QString("a.b-%1.mp3").arg(i), "x");
    EXPECT_EQ(UniqueFileName(f, "-", 1), tmp.file("a.b-10.mp3"));
}

// A name another row of the batch holds (or has written) is no existing file:
// under every policy the row gets the next free numbered name, though no
// file of that name exists yet. A file that was there before still follows
// the policy.
TEST(ConvertOutputName, ReservedNamesCountAsTaken)
{
    const struct {
        int policy;
        bool fileBefore; // videos/clip.mp3 exists as well
        const char *want, *status, *err;
    } cases[] = {
        {0, false, "videos/clip_002.mp3", "OK - Renamed", ""},
        {1, false, "videos/clip_002.mp3", "OK - Renamed", ""},
        {2, false, "videos/clip_002.mp3", "OK - Renamed", ""},
        {1, true, "videos/clip_002.mp3", "OK - Renamed", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.policy << " " << c.fileBefore);
        Naming n;
        // Both the plain name and _001 are reserved, so every case lands on _002.
        TReservedNames reserved;
        reserved.Reserve(n.at("videos/clip.mp3"));
        reserved.Reserve(n.at("videos/clip_001.mp3"));
        if (c.fileBefore)
            n.touch("videos/clip.mp3");
        n.out.cbOutputExists.SetItemIndex(c.policy);
        const TOutputName o =
            GetOutputFileName(n.row, ".mp3", false, TNamingContext{n.out, n.run, n.strings, &reserved});
        EXPECT_EQ(o.Path, n.at(c.want));
        EXPECT_EQ(o.Status, c.status);
        EXPECT_EQ(o.Verdict == TNamingVerdict::Skip ? QStringLiteral("skip") : o.Message, c.err);
        // The fixture's Name passes no reservation list, so with no file on disk it gets the plain
        // name back.
        reserved.Release(n.at("videos/clip.mp3"));
        if (!c.fileBefore) {
            EXPECT_EQ(n.Name(".mp3").name, n.at("videos/clip.mp3")); // without the reservations
        }
    }
}

// A device or a pipe named as the output is written in place under every
// policy, however many rows go there: it is never numbered nor skipped.
TEST(ConvertOutputName, NamedDeviceOrPipeIsNeverNumbered)
{
    // The fifo lives in the test folder; the test stops if it cannot be made.
    Naming n;
    testenv::Fifo fifo(n.at("sink"));
    ASSERT_TRUE(fifo.ok());
    // Each sink is tried under every policy while it is also reserved by an earlier row.
    for (const QString& sink : {QStringLiteral("/dev/null"), fifo.path()}) {
        for (const TOverwriteParams policy : {opRename, opOverwrite, opSkip}) {
            SCOPED_TRACE(testing::Message() << qPrintable(sink) << " " << int(policy));
            n.run.bAutoConvert = true;
            n.run.OutFile = sink;
            n.run.bOverwriteParams = true;
            n.run.Overwrite = policy;
            TReservedNames reserved;
            reserved.Reserve(sink); // an earlier row
            const TOutputName o =
                GetOutputFileName(n.row, ".mp3", false, TNamingContext{n.out, n.run, n.strings, &reserved});
            EXPECT_EQ(o.Path, sink);
            // Named, with an empty status, is the verdict for a path taken as given.
            EXPECT_EQ(o.Verdict, TNamingVerdict::Named);
            EXPECT_EQ(o.Status, "");
        }
    }
}

// The root folder as the unattended output folder (what -OUTDIR=/ gives) is
// the root folder, not the input's folder.
TEST(ConvertOutputName, RootOutputFolder)
{
    Naming n;
    n.run.bAutoConvert = true;
    n.run.OutDir = "/";
    EXPECT_EQ(n.Name(".mp3").name, "/clip.mp3");
    n.run.OutFile = "x.mp3";
    EXPECT_EQ(n.Name(".mp3").name, "/x.mp3");
}

TEST(ConvertOutputName, ForceOutputDirectory)
{
    testenv::TempDir tmp;
    TAppStrings strings;
    QString message;
    EXPECT_TRUE(ForceOutputDirectory(tmp.file("x/y/z.mp3"), strings, message));
    EXPECT_TRUE(QFileInfo(tmp.file("x/y")).isDir());
    tmp.write("file", "x");
    // A path through an existing file fails, and the message names the folder that could not be
    // made.
    EXPECT_FALSE(ForceOutputDirectory(tmp.file("file/sub/z.mp3"), strings, message));
    EXPECT_EQ(message, "Couldn't create directory \"" + tmp.file("file/sub") + "\" !");
}

} // namespace
