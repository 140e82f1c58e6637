// The command line: every switch and spelling, profile selection, files and
// lists; and the built program run unattended the way a script runs it.
#include "appcore/runparams.h"
#include "appcore/startup.h"

#include "settings/profiles.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace varnello;

namespace {

class RunParams : public ::testing::Test {
protected:
    testenv::TempDir tmp;
    TAppParams ap;
    TEncoderSettings enc;
    QStringList added;
    QStringList lists;
    QStringList dropped;      // argument "|" reason
    QStringList switchErrors; // argument "|" reason
    int defaults = 0;

    void SetUp() override
    {
        InitAppParams(ap, tmp.mkdir("prog"));
        PrepareEncoderControls(enc, TControlTexts{});
    }
    void Parse(const QStringList& args)
    {
        TRunParamsTarget t{ap,
                           enc,
                           "Auto",
                           [this](const QString& f) { added << f; },
                           [this](const QString& f) { lists << f; },
                           [this] {
                               ++defaults;
                               SetDefaultParams(enc, "Auto");
                           },
                           [this](const QString& a, const QString& why) { dropped << a + "|" + why; },
                           [this](const QString& a, const QString& why) { switchErrors << a + "|" + why; }};
        ParseRunParams(args, t);
    }
};

TEST_F(RunParams, SwitchTable)
{
    struct Case {
        QStringList args;
        std::function<bool(const TRunParams&)> check;
        const char* what;
    };
    const QString dir = tmp.path();
    const std::vector<Case> cases = {
        {{"-AUTOCONVERT"}, [](const TRunParams& r) { return r.bAutoConvert && !r.bAutoClose; }, "autoconvert"},
        {{" -autoconvert "}, [](const TRunParams& r) { return r.bAutoConvert; }, "trimmed, any case"},
        {{"-AutoClose"}, [](const TRunParams& r) { return r.bAutoClose && !r.bAutoConvert; }, "autoclose"},
        {{"AUTOCONVERT"}, [](const TRunParams& r) { return !r.bAutoConvert; }, "needs the dash"},
        {{"-AUTOCONVERT=1"}, [](const TRunParams& r) { return !r.bAutoConvert; }, "exact spelling"},
        {{"-OVERWRITE=0"}, [](const TRunParams& r) { return r.bOverwriteParams && r.Overwrite == opRename; }, "ow 0"},
        {{"-overwrite=false"},
         [](const TRunParams& r) { return r.bOverwriteParams && r.Overwrite == opRename; },
         "ow f"},
        {{"-OVERWRITE=RENAME"},
         [](const TRunParams& r) { return r.Overwrite == opRename && r.bOverwriteParams; },
         "rn"},
        {{"-OVERWRITE=1"}, [](const TRunParams& r) { return r.Overwrite == opOverwrite; }, "ow 1"},
        {{"-OVERWRITE=True"}, [](const TRunParams& r) { return r.Overwrite == opOverwrite; }, "ow true"},
        {{"-OVERWRITE=overwrite"}, [](const TRunParams& r) { return r.Overwrite == opOverwrite; }, "ow word"},
        {{"-OVERWRITE=2"}, [](const TRunParams& r) { return r.Overwrite == opSkip; }, "ow 2"},
        {{"-OVERWRITE=skip"}, [](const TRunParams& r) { return r.Overwrite == opSkip; }, "ow skip"},
        {{"-OVERWRITE=3"}, [](const TRunParams& r) { return !r.bOverwriteParams; }, "ow 3 ignored"},
        {{"-OVERWRITE=1", "-OVERWRITE=2"}, [](const TRunParams& r) { return r.Overwrite == opSkip; }, "later wins"},
        {{"-SILENT"}, [](const TRunParams& r) { return r.Silent == 1; }, "silent"},
        {{"-SILENT=1"}, [](const TRunParams& r) { return r.Silent == 1; }, "silent 1"},
        {{"-silent=true"}, [](const TRunParams& r) { return r.Silent == 1; }, "silent true"},
        {{"-SILENT=2"}, [](const TRunParams& r) { return r.Silent == 2; }, "silent 2"},
        {{"-SILENT=NoErrors"}, [](const TRunParams& r) { return r.Silent == 2; }, "silent noerrors"},
        {{"-SILENT", "-SILENT=0"}, [](const TRunParams& r) { return r.Silent == 0; }, "silent 0"},
        {{"-SILENT", "-SILENT=FALSE"}, [](const TRunParams& r) { return r.Silent == 0; }, "silent false"},
        {{"-SILENT=3"}, [](const TRunParams& r) { return r.Silent == 0; }, "silent 3 ignored"},
        {{"-SILENT=yes"}, [](const TRunParams& r) { return r.Silent == 0; }, "silent yes ignored"},
        {{"-OUTDIR=\"/tmp/some dir/\""}, [](const TRunParams& r) { return r.OutDir == "/tmp/some dir"; }, "outdir"},
        {{"-outdir=/x/ä\"b\""}, [](const TRunParams& r) { return r.OutDir == "/x/äb"; }, "outdir quotes removed"},
        // A folder that normalises to nothing is still the folder given.
        {{"-OUTDIR=/"}, [](const TRunParams& r) { return r.OutDir == "/"; }, "outdir root"},
        {{"-OUTDIR=/."}, [](const TRunParams& r) { return r.OutDir == "/"; }, "outdir root dot"},
        {{"-OUTDIR=."}, [](const TRunParams& r) { return r.OutDir == QDir::currentPath(); }, "outdir current"},
        {{"-OUTDIR="}, [](const TRunParams& r) { return r.OutDir.isEmpty(); }, "outdir empty"},
        {{"-OUTFILE=\"Out File.mp3\""}, [](const TRunParams& r) { return r.OutFile == "Out File.mp3"; }, "outfile"},
        {{"-OutFile=MiXeD.Mp3"}, [](const TRunParams& r) { return r.OutFile == "MiXeD.Mp3"; }, "value keeps case"},
        {{"-JOBS=2"}, [](const TRunParams& r) { return r.Jobs == 2; }, "jobs 2"},
        {{"-jobs=auto"}, [](const TRunParams& r) { return r.Jobs == 0; }, "jobs auto"},
        {{"-JOBS=\"3\""}, [](const TRunParams& r) { return r.Jobs == 3; }, "jobs quoted"},
        {{"-JOBS=0"}, [](const TRunParams& r) { return r.Jobs == -1; }, "jobs 0 ignored"},
        {{"-JOBS=two"}, [](const TRunParams& r) { return r.Jobs == -1; }, "jobs word ignored"},
        {{"-JOBS=4", "-JOBS=1"}, [](const TRunParams& r) { return r.Jobs == 1; }, "jobs later wins"},
        {{"-stra\u00DFe"},
         [](const TRunParams& r) { return !r.bAutoConvert && r.Silent == 0 && r.OutDir.isEmpty(); },
         "unknown switch ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ap.RunParams = TRunParams{};
        Parse(c.args);
        EXPECT_TRUE(c.check(ap.RunParams));
    }
    EXPECT_TRUE(added.isEmpty());
}

TEST_F(RunParams, ToolPaths)
{
    const QString ffmpeg = testenv::WriteScript(tmp, "bin dir/my ffmpeg", "exit 0\n");
    const QString kit = tmp.mkdir("kit");
    const QString kitFFmpeg = testenv::WriteScript(tmp, "kit/FFmpeg/ffmpeg", "exit 0\n");
    const QString kitMediaInfo = tmp.write("kit/MediaInfo/libmediainfo.so.0", "x");
    const QString before = ap.ffplay;

    Parse({"-ffmpeg=\"" + ffmpeg + "\"", "-FFPLAY=" + tmp.file("none")});
    EXPECT_EQ(ap.ffmpeg, ffmpeg);
    EXPECT_EQ(ap.ffplay, before); // a path that names no file is ignored

    Parse({"-MEDIAINFO=" + kitMediaInfo});
    EXPECT_EQ(ap.MediaInfoDll, kitMediaInfo);

    ap.MediaInfoDll.clear();
    Parse({"-TOOLS=" + kit + "/"});
    EXPECT_EQ(ap.ToolsDir, kit);
    EXPECT_EQ(ap.ffmpeg, kitFFmpeg);
    EXPECT_EQ(ap.ffplay, before); // no kit/FFmpeg/ffplay
    EXPECT_EQ(ap.MediaInfoDll, kitMediaInfo);

    Parse({"-TOOLS=" + tmp.file("missing")});
    EXPECT_EQ(ap.ToolsDir, kit);
}

TEST_F(RunParams, ProfileSelection)
{
    TEncoderSettings mp3 = enc;
    mp3.BitrateMode = TBitrateMode(1);
    ASSERT_TRUE(QDir().mkpath(ap.ProfilesDir));
    ASSERT_TRUE(SaveProfile(ap.ProfilesDir + "/MyMP3.ini", mp3));
    TEncoderSettings wav = enc;
    wav.OutputFormat = TOutputFormat(1);
    const QString elsewhere = tmp.mkdir("elsewhere") + "/Wav.INI";
    ASSERT_TRUE(SaveProfile(elsewhere, wav));

    Parse({"-PROFILE=MyMP3"});
    EXPECT_EQ(int(enc.BitrateMode), 1);
    Parse({"-profile=default"});
    EXPECT_EQ(defaults, 1);
    EXPECT_EQ(int(enc.BitrateMode), 0);
    Parse({"-PROFILE=\"" + elsewhere + "\""});
    EXPECT_EQ(int(enc.OutputFormat), 1);
    Parse({"-PROFILE=Nothing", "-PROFILE=" + tmp.file("elsewhere/MyMP3")});
    EXPECT_EQ(int(enc.OutputFormat), 1); // neither exists: unchanged
    EXPECT_EQ(int(enc.BitrateMode), 0);
}

// The encoder switches go over the settings in force, the format first
// wherever it stands; a value that cannot be used is named and changes nothing.
TEST_F(RunParams, EncoderSwitches)
{
    struct Case {
        QStringList args;
        std::function<bool(const TEncoderSettings&)> check;
    };
    const std::vector<Case> cases = {
        {{"-format=opus"}, [](const TEncoderSettings& s) { return s.OutputFormat == TOutputFormat::Opus; }},
        {{"-FORMAT=\"extract\""}, [](const TEncoderSettings& s) { return s.OutputFormat == TOutputFormat::Extract; }},
        {{"-BITRATE=96", "-FORMAT=OPUS"},
         [](const TEncoderSettings& s) { return s.OutputFormat == TOutputFormat::Opus && s.OpusBitrate == 96; }},
        {{"-FORMAT=AAC", "-BITRATE=256"}, [](const TEncoderSettings& s) { return s.AacBitrate == 256; }},
        {{"-FORMAT=MP3", "-BITRATE=192"},
         [](const TEncoderSettings& s) {
             return s.AudioBitrate == TAutoNumber::Of(192) && s.BitrateMode == TBitrateMode::CBR;
         }},
        {{"-BITRATE=auto"}, [](const TEncoderSettings& s) { return s.AudioBitrate.IsAuto(); }},
        {{"-LOUDNESS=-23"}, [](const TEncoderSettings& s) { return s.NormalizeLoudness && s.LoudnessTarget == -23; }},
        {{"-LOUDNESS=-16", "-LOUDNESS=OFF"}, [](const TEncoderSettings& s) { return !s.NormalizeLoudness; }},
        {{"-COVER=FRAME:50"},
         [](const TEncoderSettings& s) { return s.CoverArt == TCoverArt::VideoFrame && s.CoverFramePercent == 50; }},
        {{"-COVER=source"}, [](const TEncoderSettings& s) { return s.CoverArt == TCoverArt::FromSource; }},
        {{"-COVER=SOURCE", "-COVER=NONE"}, [](const TEncoderSettings& s) { return s.CoverArt == TCoverArt::None; }},
        {{"-COVER=source,frame:30"},
         [](const TEncoderSettings& s) { return s.CoverArt == TCoverArt::SourceOrFrame && s.CoverFramePercent == 30; }},
        {{"-COVER=SOURCE,FRAME"},
         [](const TEncoderSettings& s) { return s.CoverArt == TCoverArt::SourceOrFrame && s.CoverFramePercent == 10; }},
        {{"-TRACKS=ALL"}, [](const TEncoderSettings& s) { return s.AllAudioTracks; }},
        {{"-TRACKS=ALL", "-TRACKS=2"},
         [](const TEncoderSettings& s) { return !s.AllAudioTracks && s.AudioTrack == 2; }},
        {{"-TRACKS=auto"}, [](const TEncoderSettings& s) { return !s.AllAudioTracks && s.AudioTrack == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.args.join(' ')));
        PrepareEncoderControls(enc, TControlTexts{});
        enc.BitrateMode = TBitrateMode::Preset; // a bitrate asked for means CBR
        enc.AudioTrack = 3;
        switchErrors.clear();
        Parse(c.args);
        EXPECT_TRUE(c.check(enc));
        EXPECT_EQ(switchErrors, QStringList{});
    }

    const std::vector<std::pair<QStringList, QString>> refused = {
        {{"-FORMAT=MP4"}, "-FORMAT=MP4|MP3, WAV, EXTRACT, FLAC, OPUS, AAC or OGG is expected"},
        {{"-FORMAT=WAV", "-BITRATE=128"},
         "-BITRATE=128|the output format WAV has no bitrate to choose (MP3, OPUS and AAC have)"},
        {{"-FORMAT=OPUS", "-BITRATE=100"},
         "-BITRATE=100|one of 16, 24, 32, 48, 64, 96, 112, 128, 160, 192, 256 (kbit/s) is expected for Opus"},
        {{"-BITRATE=fast"},
         "-BITRATE=fast|one of 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 (kbit/s) is "
         "expected for MP3, or AUTO"},
        {{"-LOUDNESS=-3"}, "-LOUDNESS=-3|OFF or a loudness from -70 to -5 (LUFS) is expected"},
        {{"-LOUDNESS=loud"}, "-LOUDNESS=loud|OFF or a loudness from -70 to -5 (LUFS) is expected"},
        {{"-COVER=FRAME:101"},
         "-COVER=FRAME:101|NONE, SOURCE, FRAME:N or SOURCE,FRAME:N (N from 0 to 100, in % of the video) is expected"},
        {{"-COVER=picture"},
         "-COVER=picture|NONE, SOURCE, FRAME:N or SOURCE,FRAME:N (N from 0 to 100, in % of the video) is expected"},
        {{"-COVER=SOURCE,FRAME:200"},
         "-COVER=SOURCE,FRAME:200|NONE, SOURCE, FRAME:N or SOURCE,FRAME:N (N from 0 to 100, in % of the video) is "
         "expected"},
        {{"-COVER=SOURCE,NONE"},
         "-COVER=SOURCE,NONE|NONE, SOURCE, FRAME:N or SOURCE,FRAME:N (N from 0 to 100, in % of the video) is expected"},
        {{"-TRACKS=0"}, "-TRACKS=0|AUTO, ALL or an audio track number from 1 is expected"},
    };
    for (const auto& [args, error] : refused) {
        SCOPED_TRACE(qPrintable(args.join(' ')));
        PrepareEncoderControls(enc, TControlTexts{});
        const TEncoderSettings before = enc;
        switchErrors.clear();
        Parse(args);
        EXPECT_EQ(switchErrors, QStringList{error});
        EXPECT_EQ(enc.AudioBitrate, before.AudioBitrate);
        EXPECT_EQ(enc.NormalizeLoudness, before.NormalizeLoudness);
        EXPECT_EQ(enc.CoverArt, before.CoverArt);
        EXPECT_EQ(enc.AudioTrack, before.AudioTrack);
    }

    // -ACCEPTALL holds for this run's files wherever it stands, and only for this run.
    Parse({tmp.write("film.mkv", "x"), "-acceptall"});
    EXPECT_TRUE(ap.RunParams.bAcceptAll);
    EXPECT_FALSE(ap.AcceptAllMediaFiles);
    EXPECT_TRUE(AcceptsAllMediaFiles(ap));
}

TEST_F(RunParams, FilesAndLists)
{
    const QString media = tmp.write("a film.avi", "x");
    const QString lst = tmp.write("list.LsT", "x");
    Parse({" " + media + " ", lst, tmp.file("missing.avi"), tmp.file("missing.lst"), tmp.path(), "-nonsense", " "});
    EXPECT_EQ(added, QStringList{media});
    EXPECT_EQ(lists, QStringList{lst});
    // What adds nothing is named, with the reason; blanks alone name nothing.
    EXPECT_EQ(dropped,
              (QStringList{tmp.file("missing.avi") + "|no such file", tmp.file("missing.lst") + "|no such file",
                           tmp.path() + "|it is a folder, not a file",
                           "-nonsense|no such switch (see --help) and no such file"}));
}

// Blanks at the ends of a name belong to it when a file has that name.
TEST_F(RunParams, NamesWithBlanksAtTheEnds)
{
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tmp.path()));
    for (const char* n : {"a.avi", " a.avi", "b.avi", "c.lst", " c.lst"})
        tmp.write(n, "x");
    Parse({" a.avi", "b.avi ", " b.avi", " c.lst", "c.lst "});
    QDir::setCurrent(old);
    EXPECT_EQ(added, (QStringList{" a.avi", "b.avi", "b.avi"}));
    EXPECT_EQ(lists, (QStringList{" c.lst", "c.lst"}));
    EXPECT_TRUE(dropped.isEmpty());
}

// The built program, copied into a temporary folder so that what it saves
// beside itself stays there.
class Unattended : public ::testing::Test {
protected:
    testenv::TempDir tmp;
    QString program;
    QString err;
    QString out;
    QProcessEnvironment env = Headless(); // the console run, whatever desktop the tests run on

    void SetUp() override
    {
        program = testenv::CopyProgram(tmp);
        ASSERT_FALSE(program.isEmpty());
    }
    // The console run: no display, whatever the desktop the tests run on.
    static QProcessEnvironment Headless()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        return env;
    }
    int Run(const QStringList& args)
    {
        QProcess p;
        p.setWorkingDirectory(tmp.path());
        p.setProcessEnvironment(env);
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(120000));
        out = QString::fromUtf8(p.readAllStandardOutput());
        err = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    QString Media(const QString& name) const
    {
        const QString dst = tmp.file(name);
        QFile::copy(testenv::SharedMedia("avi_mp3"), dst);
        return dst;
    }
};

TEST_F(Unattended, ConvertsAndReportsByExitStatus)
{
    const QString a = Media("clip one.avi");
    const QString b = Media("clip two.avi");
    EXPECT_EQ(Run({"-AUTOCONVERT", "-AUTOCLOSE", "-OUTDIR=" + tmp.file("out"), a, b}), 0) << qPrintable(err);
    EXPECT_TRUE(QFileInfo(tmp.file("out/clip one.mp3")).size() > 0);
    EXPECT_TRUE(QFileInfo(tmp.file("out/clip two.mp3")).size() > 0);
    EXPECT_EQ(out.count('\n'), 2) << qPrintable(out); // one line per file
    EXPECT_TRUE(out.contains("[2/2] " + b + " -> " + tmp.file("out/clip two.mp3") + ": OK")) << qPrintable(out);
    // -AUTOCLOSE saves the directory list and nothing else.
    EXPECT_TRUE(QFileInfo::exists(tmp.file("prog/data/directories.ini")));
    EXPECT_FALSE(QFileInfo::exists(tmp.file("prog/Varnello.ini")));
    EXPECT_FALSE(QFileInfo::exists(tmp.file("prog/profiles/__Last.ini")));

    // Silent: no output; existing outputs skipped.
    EXPECT_EQ(Run({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT", "-OVERWRITE=SKIP", "-OUTDIR=" + tmp.file("out"), a}), 0);
    EXPECT_TRUE(out.isEmpty());

    // A failing file among good ones: status 1, the error report on stderr.
    const QString bad = tmp.write("bad.avi", "not a video at all");
    EXPECT_EQ(Run({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT", "-OVERWRITE=1", bad, a}), 1);
    EXPECT_TRUE(err.contains("Errors (1)")) << qPrintable(err);
    EXPECT_TRUE(err.contains("is probably damaged!"));
    // The entry says why: ffmpeg's last line, without its banner.
    EXPECT_TRUE(err.contains(bad + ": Invalid data found when processing input")) << qPrintable(err);
    EXPECT_FALSE(err.contains("built with")) << qPrintable(err);
    EXPECT_TRUE(QFileInfo(tmp.file("clip one.mp3")).size() > 0);
    EXPECT_EQ(Run({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", "-OVERWRITE=1", bad}), 1);
    EXPECT_FALSE(err.contains("probably damaged")); // -SILENT=2: no error report

    // Without -AUTOCLOSE the close saves the settings as usual.
    EXPECT_EQ(Run({"-AUTOCONVERT", "-SILENT", "-OVERWRITE=1", a}), 0);
    EXPECT_TRUE(QFileInfo::exists(tmp.file("prog/Varnello.ini")));
}

// Two files side by side through the built program; standard error is a
// pipe here, so no live line lands in it.
TEST_F(Unattended, TwoAtATime)
{
    const QString a = Media("a.avi");
    const QString b = Media("b.avi");
    EXPECT_EQ(Run({"-AUTOCONVERT", "-AUTOCLOSE", "-JOBS=2", "-OUTDIR=" + tmp.file("out"), a, b}), 0) << qPrintable(err);
    EXPECT_TRUE(QFileInfo(tmp.file("out/a.mp3")).size() > 0);
    EXPECT_TRUE(QFileInfo(tmp.file("out/b.mp3")).size() > 0);
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << qPrintable(out);
    EXPECT_TRUE(lines[0].startsWith("[1/2] " + a + " -> ")) << qPrintable(out);
    EXPECT_TRUE(lines[1].startsWith("[2/2] " + b + " -> ")) << qPrintable(out);
    EXPECT_TRUE(lines[1].contains(QRegularExpression(": OK \\(\\d+:\\d\\d\\)$"))) << qPrintable(lines[1]);
    EXPECT_FALSE(err.contains('\r')) << qPrintable(err);
    EXPECT_FALSE(err.contains(" left")) << qPrintable(err);
}

// With several at once the rows' listings run on worker threads side by
// side; each file's listing still runs once, and a refused name is never
// listed by the batch.
TEST_F(Unattended, EachListingRunsOnceWithSeveralAtOnce)
{
    const QString ffmpeg = testenv::ToolOnPath("ffmpeg");
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg not on PATH";
    const QString calls = tmp.file("calls.txt");
    const QString wrapper = testenv::WriteScript(tmp, "ffmpeg-wrapper",
                                                 "printf '%s\\n' \"$*\" >> '" + calls.toUtf8() + "'\nexec '" +
                                                     ffmpeg.toUtf8() + "' \"$@\"\n");
    const QString a = Media("a.avi"), b = Media("b.avi"), c = Media("c.avi");
    const QString refused = tmp.write("notes.txt", "not a film"); // not taken by the list
    EXPECT_EQ(Run({"-AUTOCONVERT", "-AUTOCLOSE", "-JOBS=2", "-FFMPEG=" + wrapper, "-OUTDIR=" + tmp.file("out"), a,
                   refused, b, c}),
              0)
        << qPrintable(err);
    for (const char* name : {"a", "b", "c"})
        EXPECT_GT(QFileInfo(tmp.file(QString("out/") + name + ".mp3")).size(), 0) << name;
    QFile f(calls);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    const auto listing = [](const QString& file) { return "-i " + file; };
    ASSERT_GE(lines.size(), 3) << qPrintable(lines.join('\n'));
    EXPECT_EQ(lines.count(listing(refused)), 0);
    for (const QString& file : {a, b, c})
        EXPECT_EQ(lines.count(listing(file)), 1) << qPrintable(file);
}

TEST_F(Unattended, NothingToDo)
{
    struct Case {
        QStringList args;
        int status;
        const char* stderrText;
    };
    const std::vector<Case> cases = {
        {{"-AUTOCONVERT", "-AUTOCLOSE"}, 2, "no file to convert"},
        {{"-AUTOCONVERT", "-AUTOCLOSE", tmp.file("missing.avi")}, 2, "no file to convert"},
        {{Media("x.avi")}, 2, "-AUTOCONVERT"},
        {{"-AUTOCONVERT", "-AUTOCLOSE", "-OUTDIR=" + tmp.write("file", "x") + "/sub", Media("y.avi")},
         2,
         "create directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.args.join(' ')));
        EXPECT_EQ(Run(c.args), c.status);
        EXPECT_TRUE(err.contains(c.stderrText, Qt::CaseInsensitive)) << qPrintable(err);
    }
    EXPECT_FALSE(QFileInfo::exists(tmp.file("x.mp3")));
    EXPECT_FALSE(QFileInfo::exists(tmp.file("y.mp3")));

    EXPECT_EQ(Run({"--help"}), 0);
    for (const char* sw : {"-AUTOCONVERT", "-AUTOCLOSE", "-PROFILE=", "-OUTDIR=", "-OUTFILE=", "-OVERWRITE=", "-SILENT",
                           "-FFMPEG=", "-FFPLAY=", "-MEDIAINFO=", "-TOOLS=", "--version", "Exit status"})
        EXPECT_TRUE(out.contains(sw)) << sw;
}

// --version prints the version and ends at once, also where a display would
// open the window, and leaves no settings behind.
TEST_F(Unattended, VersionEndsTheRunWithOrWithoutADisplay)
{
    QProcessEnvironment windowEnv = env;
    windowEnv.insert("QT_QPA_PLATFORM", "offscreen");
    for (const QProcessEnvironment& e : {Headless(), windowEnv}) {
        SCOPED_TRACE(qPrintable(e.value("QT_QPA_PLATFORM", "no display")));
        env = e;
        EXPECT_EQ(Run({"--version", Media("x.avi")}), 0);
        EXPECT_EQ(out, "Varnello 1.3\n");
        EXPECT_EQ(err, "");
        EXPECT_FALSE(QFileInfo::exists(tmp.file("prog/Varnello.ini")));
        EXPECT_FALSE(QFileInfo::exists(tmp.file("x.mp3")));
    }
}

// The last session's encoder settings are in force, and -PROFILE= wins over them.
TEST_F(Unattended, LastSessionProfileThenCommandLine)
{
    TEncoderSettings wav;
    PrepareEncoderControls(wav, TControlTexts{});
    wav.OutputFormat = TOutputFormat(1);
    ASSERT_TRUE(QDir().mkpath(tmp.file("prog/profiles")));
    ASSERT_TRUE(SaveProfile(tmp.file("prog/profiles/__Last.ini"), wav));
    const QString a = Media("session.avi");
    EXPECT_EQ(Run({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT", a}), 0) << qPrintable(err);
    EXPECT_EQ(QDir(tmp.path()).entryList({"session.*"}, QDir::Files), (QStringList{"session.avi", "session.wav"}));
    EXPECT_EQ(Run({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT", "-PROFILE=default", a}), 0) << qPrintable(err);
    EXPECT_TRUE(QFileInfo::exists(tmp.file("session.mp3")));
}

// A script chooses the output without a profile: the switches go over the
// last session's settings, and -ACCEPTALL admits an MP4 of a list for that
// run only (a file named on the command line is taken anyway).
TEST_F(Unattended, ScriptSwitchesChooseTheOutput)
{
    TEncoderSettings wav;
    PrepareEncoderControls(wav, TControlTexts{});
    wav.OutputFormat = TOutputFormat::WAV;
    ASSERT_TRUE(QDir().mkpath(tmp.file("prog/profiles")));
    ASSERT_TRUE(SaveProfile(tmp.file("prog/profiles/__Last.ini"), wav));
    const QString film = tmp.file("film.mp4");
    ASSERT_TRUE(QFile::copy(testenv::SharedMedia("mp4_two_audio"), film));

    const QString list = tmp.write("batch.lst", (film + "\r\n").toUtf8());

    EXPECT_EQ(Run({"-AUTOCONVERT", "-AUTOCLOSE", list}), 2);
    EXPECT_TRUE(err.contains("only AVI files")) << qPrintable(err);

    EXPECT_EQ(Run({"-AUTOCONVERT", "-SILENT", "-BITRATE=96", "-ACCEPTALL", list, "-FORMAT=AAC", "-TRACKS=ALL"}), 0)
        << qPrintable(err);
    const QStringList outputs = QDir(tmp.path()).entryList({"film*"}, QDir::Files);
    ASSERT_EQ(outputs.size(), 3) << qPrintable(outputs.join(", "));
    for (const QString& name : outputs) {
        if (name == "film.mp4")
            continue;
        SCOPED_TRACE(qPrintable(name));
        EXPECT_TRUE(name.endsWith(".m4a"));
        const QMap<QString, QString> probe = testenv::Probe(tmp.file(name));
        EXPECT_EQ(probe.value("codec_name"), "aac");
        EXPECT_NEAR(probe.value("bit_rate").toInt(), 96000, 16000);
    }
    // The run saved its settings, but not -ACCEPTALL.
    QFile iniFile(tmp.file("prog/Varnello.ini"));
    ASSERT_TRUE(iniFile.open(QIODevice::ReadOnly));
    const QByteArray ini = iniFile.readAll();
    EXPECT_FALSE(ini.isEmpty());
    EXPECT_FALSE(ini.contains("AcceptAllMediaFiles=1")) << ini.toStdString();
}

// Start-up from the settings file to the texts on the console: the language
// the settings file names wins over the system's, whether or not a window
// position was saved; without one, a first run takes the system's language.
TEST_F(Unattended, SavedLanguageDecides)
{
    ASSERT_TRUE(QFile::copy(VARNELLO_SOURCE_DIR "/lang/German.ini", tmp.file("prog/lang/German.ini")));
    const QString bad = tmp.write("bad.avi", "not a video at all");
    struct Case {
        const char* settings; // nullptr: no settings file
        const char* locale;
        const char* status;
    };
    const Case cases[] = {
        {"[MAIN]\r\nLeft=100\r\nLanguageIni=German.ini\r\n", "C.UTF-8", ": Fehler (1)"},
        {"[MAIN]\r\nLeft=0\r\nLanguageIni=German.ini\r\n", "C.UTF-8", ": Fehler (1)"},
        {"[MAIN]\r\nLeft=100\r\nLanguageIni=English.ini\r\n", "de_DE.UTF-8", ": Error (1)"},
        {"[MAIN]\r\nLeft=100\r\n", "de_DE.UTF-8", ": Fehler (1)"},
        {nullptr, "de_DE.UTF-8", ": Fehler (1)"},
        {nullptr, "C.UTF-8", ": Error (1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.settings ? c.settings : "no settings file") + " " + c.locale);
        QFile::remove(tmp.file("prog/Varnello.ini"));
        if (c.settings)
            tmp.write("prog/Varnello.ini", c.settings);
        env.insert("LC_ALL", c.locale);
        env.insert("LANG", c.locale);
        env.remove("LANGUAGE");
        EXPECT_EQ(Run({"-AUTOCONVERT", "-AUTOCLOSE", bad}), 1);
        EXPECT_TRUE(out.contains(c.status)) << qPrintable(out);
    }
}

// A custom output folder the settings file leaves empty is the music
// folder, where the box starts, never the root of the file system nor the
// desktop.
TEST_F(Unattended, EmptyCustomFolderIsTheMusicFolder)
{
    const QString home = tmp.mkdir("home");
    const QString desktop = tmp.mkdir("home/Desktop");
    const QString music = tmp.mkdir("home/Music");
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    const QString name = QString("varnello-custom-%1").arg(QCoreApplication::applicationPid());
    const QString in = Media(name + ".avi");
    for (const char* settings : {"[MAIN]\r\nOutDirMode=CUSTOM\r\n", "[MAIN]\r\nOutDirMode=CUSTOM\r\nOutDir=\r\n"}) {
        SCOPED_TRACE(settings);
        tmp.write("prog/Varnello.ini", settings);
        const int status = Run({"-AUTOCONVERT", "-AUTOCLOSE", "-OVERWRITE=1", in});
        EXPECT_FALSE(QFile::remove("/" + name + ".mp3")); // where an empty folder used to lead
        EXPECT_EQ(status, 0) << qPrintable(err);
        EXPECT_GT(QFileInfo(music + "/" + name + ".mp3").size(), 0) << qPrintable(out);
        EXPECT_FALSE(QFileInfo::exists(desktop + "/" + name + ".mp3"));
    }
}

// Every argument that adds nothing is named on standard error with the
// reason; the files that are taken are converted. A media file named on the
// command line is taken whatever its kind: the user named it.
TEST_F(Unattended, ArgumentsThatAddNothingAreNamed)
{
    const QString upper = Media("Movie.avi");
    const QString lower = Media("movie.avi"); // another file on Linux
    const QString blank = Media(" clip.avi"); // a blank begins the name ...
    Media("clip.avi");                        // ... of another file than this
    const QString mp4 = Media("party.mp4");
    const QString text = tmp.write("film.txt", "x");
    const QString folder = tmp.mkdir("folder.avi");
    // A name that is not UTF-8, for a file that exists.
    const QByteArray rawName = tmp.path().toUtf8() + "/bad\xff.avi";
    const int fd = ::open(rawName.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);

    // The arguments go through the shell, the only way to pass bytes that are not UTF-8.
    QProcess p;
    p.setWorkingDirectory(tmp.path());
    p.start("/bin/sh", {"-c", "exec \"$0\" \"$@\" \"$(printf '%s/bad\\377.avi' \"$PWD\")\"", program, "-AUTOCONVERT",
                        "-AUTOCLOSE", "-SILENT", upper, lower, " clip.avi", upper, mp4, text, folder, tmp.file("none.avi"),
                        tmp.file("none.lst"), "-nonsense"});
    ASSERT_TRUE(p.waitForFinished(120000));
    err = QString::fromUtf8(p.readAllStandardError());
    ::unlink(rawName.constData()); // the temporary folder could not remove it
    EXPECT_EQ(p.exitCode(), 0) << qPrintable(err);
    const QStringList lines = err.split('\n', Qt::SkipEmptyParts);
    const QStringList want = {
        "Varnello: ignored \"" + tmp.path() + "/bad\\xFF.avi\": the name is not valid UTF-8",
        "Varnello: ignored \"" + upper + "\": it is in the list already",
        "Varnello: ignored \"" + text + "\": not a media file Varnello converts",
        "Varnello: ignored \"" + folder + "\": it is a folder, not a file",
        "Varnello: ignored \"" + tmp.file("none.avi") + "\": no such file",
        "Varnello: ignored \"" + tmp.file("none.lst") + "\": no such file",
        "Varnello: ignored \"-nonsense\": no such switch (see --help) and no such file",
    };
    EXPECT_EQ(lines, want);
    for (const char* o : {"Movie.mp3", "movie.mp3", " clip.mp3", "party.mp3"})
        EXPECT_GT(QFileInfo(tmp.file(o)).size(), 0) << o;
    EXPECT_FALSE(QFileInfo::exists(tmp.file("clip.mp3")));
    EXPECT_FALSE(QFileInfo::exists(tmp.file("film.mp3")));
}

// A switch whose value cannot be used is named with the reason, and the run
// ends with status 2 before anything is converted.
TEST_F(Unattended, UnusableSwitchValuesStopTheRun)
{
    const QString in = Media("clip.avi");
    struct Case {
        const char* arg;
        const char* reason;
    };
    const Case cases[] = {
        {"-PROFILE=NoSuchProfile", "no such profile here nor in "},
        {"-FFMPEG=/nonexistent", "no such file"},
        {"-FFPLAY=/tmp", "it is a folder"},
        {"-TOOLS=/nonexistent", "no such folder"},
        {"-MEDIAINFO=/nope", "no such file"},
        {"-JOBS=abc", "a whole number from 1, or AUTO, is expected"},
        {"-JOBS=0", "a whole number from 1, or AUTO, is expected"},
        {"-OVERWRITE=3", "0, 1 or 2 (FALSE, TRUE, RENAME, OVERWRITE or SKIP) is expected"},
        {"-SILENT=7", "0, 1 or 2 (FALSE, TRUE or NOERRORS) is expected"},
        {"-FORMAT=MP4", "MP3, WAV, EXTRACT, FLAC, OPUS, AAC or OGG is expected"},
        {"-BITRATE=100", "one of 8, 16, "},
        {"-LOUDNESS=0", "OFF or a loudness from -70 to -5 (LUFS) is expected"},
        {"-COVER=FRAME:-1", "NONE, SOURCE, FRAME:N or SOURCE,FRAME:N"},
        {"-TRACKS=first", "AUTO, ALL or an audio track number from 1 is expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        EXPECT_EQ(Run({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT=2", c.arg, in}), 2);
        EXPECT_TRUE(err.startsWith(QString("Varnello: cannot use \"") + c.arg + "\": " + c.reason)) << qPrintable(err);
        EXPECT_TRUE(err.endsWith("Varnello: nothing was converted (see --help).\n")) << qPrintable(err);
        EXPECT_FALSE(QFileInfo::exists(tmp.file("clip.mp3")));
    }
    // Every one is named, not just the first.
    EXPECT_EQ(Run({"-AUTOCONVERT", "-JOBS=x", "-TOOLS=/nonexistent", in}), 2);
    EXPECT_EQ(err.count("cannot use"), 2) << qPrintable(err);
    // Good values convert as before.
    EXPECT_EQ(Run({"-AUTOCONVERT", "-AUTOCLOSE", "-JOBS=AUTO", "-PROFILE=default", in}), 0) << qPrintable(err);
    EXPECT_GT(QFileInfo(tmp.file("clip.mp3")).size(), 0);
}

// A run deletes no file it did not write: a preview script of that name in
// the temporary folder or the runtime folder may be another user's.
TEST_F(Unattended, LeavesOthersPreviewFilesAlone)
{
    const QString in = Media("clip.avi");
    const QString sharedTmp = tmp.mkdir("tmp");
    const QString runtime = tmp.mkdir("run");
    const QString inTmp = tmp.write("tmp/varnello_preview.bat", "someone else's");
    const QString inRuntime = tmp.write("run/varnello_preview.bat", "someone else's");
    env.insert("TMPDIR", sharedTmp);
    for (const bool withRuntime : {false, true}) {
        SCOPED_TRACE(withRuntime ? "with XDG_RUNTIME_DIR" : "without XDG_RUNTIME_DIR");
        if (withRuntime)
            env.insert("XDG_RUNTIME_DIR", runtime);
        else
            env.remove("XDG_RUNTIME_DIR");
        EXPECT_EQ(Run({"-AUTOCONVERT", "-OVERWRITE=1", in}), 0) << qPrintable(err);
        EXPECT_TRUE(QFileInfo::exists(inTmp));
        EXPECT_TRUE(QFileInfo::exists(inRuntime));
    }
}

// A name holding terminal escapes or line breaks prints as one line per
// file with those characters escaped.
TEST_F(Unattended, ControlCharactersInNamesAreEscaped)
{
    const QString in = Media("\x1b[31mred\rclip\n.avi");
    EXPECT_EQ(Run({"-AUTOCONVERT", "-AUTOCLOSE", in, tmp.file("gone\x1b]0;title\x07.avi")}), 0) << qPrintable(err);
    const QString shown = tmp.path() + "/\\x1B[31mred\\x0Dclip\\x0A";
    EXPECT_EQ(out.count('\n'), 1) << qPrintable(out);
    EXPECT_TRUE(out.startsWith("[1/1] " + shown + ".avi -> " + shown + ".mp3: OK")) << qPrintable(out);
    EXPECT_EQ(err, "Varnello: ignored \"" + tmp.path() + "/gone\\x1B]0;title\\x07.avi\": no such file\n");
    EXPECT_FALSE(out.contains(QChar(0x1b)) || err.contains(QChar(0x1b)) || out.contains('\r'));
}

// SIGTERM or SIGHUP ends the program with a window as closing the window
// does: the settings and the last session's profile are saved, and a running
// batch is aborted first.
TEST_F(Unattended, TerminationSavesTheSession)
{
    QProcessEnvironment windowEnv = env;
    windowEnv.insert("QT_QPA_PLATFORM", "offscreen");
    const auto waitFor = [](const std::function<bool()>& ready) {
        QElapsedTimer t;
        t.start();
        while (!ready() && t.elapsed() < 60000)
            QThread::msleep(20);
        return ready();
    };
    for (const int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        QDir(tmp.file("prog/profiles")).removeRecursively();
        QFile::remove(tmp.file("prog/Varnello.ini"));
        QProcess p;
        p.setWorkingDirectory(tmp.path());
        p.setProcessEnvironment(windowEnv);
        p.start(program, {});
        ASSERT_TRUE(p.waitForStarted());
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(tmp.file("prog/profiles")); }));
        ::kill(pid_t(p.processId()), sig);
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_TRUE(QFileInfo::exists(tmp.file("prog/Varnello.ini")));
        EXPECT_TRUE(QFileInfo::exists(tmp.file("prog/profiles/__Last.ini")));
    }

    // During a batch: aborted, then saved.
    QFile::remove(tmp.file("prog/Varnello.ini"));
    const QString in = tmp.file("long.avi");
    ASSERT_TRUE(testenv::MakeMedia(in, {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=300", "-ac",
                                        "1", "-c:a", "pcm_s16le"}));
    QProcess p;
    p.setWorkingDirectory(tmp.path());
    p.setProcessEnvironment(windowEnv);
    p.start(program, {"-AUTOCONVERT", in});
    ASSERT_TRUE(p.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return QFileInfo(tmp.file("long.mp3")).size() > 0 || QDir(tmp.path()).entryList({".*long*"}, QDir::Files | QDir::Hidden).size() > 0; }));
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 2); // aborted
    EXPECT_TRUE(QFileInfo::exists(tmp.file("prog/Varnello.ini")));
}

// Over-long lines of a list are named with their numbers; the rest loads.
TEST_F(Unattended, OverlongListLinesAreNamed)
{
    const QString a = Media("a.avi");
    const QString lst = tmp.write("files.lst", QByteArray(100000, 'x') + "\n" + a.toUtf8() + "\n");
    EXPECT_EQ(Run({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT", lst}), 0) << qPrintable(err);
    EXPECT_EQ(err, "Varnello: line 1 of \"" + lst + "\" is longer than 32768 characters and was left out\n");
    EXPECT_GT(QFileInfo(tmp.file("a.mp3")).size(), 0);
}

// A list's lines that name no file the list takes are named as arguments
// are, with the line they stand on; blank lines name nothing.
TEST_F(Unattended, ListLinesThatAddNothingAreNamed)
{
    const QString a = Media("a.avi");
    testenv::Fifo pipe(tmp.file("pipe.avi"));
    ASSERT_TRUE(pipe.ok());
    const QString folder = tmp.mkdir("folder.avi");
    const QString lst = tmp.write("files.lst", (a + "\r\n" + pipe.path() + "\r\n/dev/null\r\n\r\n" +
                                                tmp.file("none.avi") + "\r\n" + folder + "\r\n" + a + "\r\n")
                                                   .toUtf8());
    EXPECT_EQ(Run({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT", "-OUTDIR=" + tmp.file("out"), lst}), 0) << qPrintable(err);
    const QString of = " (line %1 of \"" + lst + "\")";
    const QStringList want = {
        "Varnello: ignored \"" + pipe.path() + "\": it is not a regular file" + of.arg(2),
        "Varnello: ignored \"/dev/null\": it is not a regular file" + of.arg(3),
        "Varnello: ignored \"" + tmp.file("none.avi") + "\": no such file" + of.arg(5),
        "Varnello: ignored \"" + folder + "\": it is a folder, not a file" + of.arg(6),
        "Varnello: ignored \"" + a + "\": it is in the list already" + of.arg(7),
    };
    EXPECT_EQ(err.split('\n', Qt::SkipEmptyParts), want);
    EXPECT_GT(QFileInfo(tmp.file("out/a.mp3")).size(), 0);
}

// The program's own warnings break their lines; only what comes from
// outside is escaped.
TEST_F(Unattended, WarningsKeepTheirLineBreaks)
{
    const QString in = Media("a\x1b[31m.avi");
    env.insert("PATH", "/nonexistent");
    EXPECT_NE(Run({"-AUTOCONVERT", "-AUTOCLOSE", in}), 0);
    EXPECT_TRUE(err.contains("Could not find FFmpeg encoder!\n\nRemember to extract")) << qPrintable(err);
    EXPECT_FALSE(err.contains("\\x0D")) << qPrintable(err);
    EXPECT_FALSE(err.contains('\r')) << qPrintable(err);
    EXPECT_FALSE(err.contains('\x1b')) << qPrintable(err);
}

// A list file the program may not read. root reads every file, so as root
// the program runs as nobody for this case.
TEST_F(Unattended, ListFileThatCannotBeRead)
{
    const QString lst = tmp.write("secret.lst", (Media("listed.avi") + "\r\n").toUtf8());
    ASSERT_TRUE(QFile::setPermissions(lst, {}));
    QStringList command{program};
    if (::geteuid() == 0) {
        // nobody needs to reach the program and the list's folder.
        ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(tmp.file("prog")).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), 0755), 0);
        command = QStringList{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", program};
    }
    QProcess p;
    p.setWorkingDirectory(tmp.path());
    p.start(command.first(), command.mid(1) + QStringList{"-AUTOCONVERT", "-AUTOCLOSE", lst});
    ASSERT_TRUE(p.waitForFinished(120000));
    err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), 2) << qPrintable(err); // nothing to convert
    EXPECT_TRUE(err.contains("Varnello: ignored \"" + lst + "\": the file list cannot be read (Permission denied)"))
        << qPrintable(err);
    EXPECT_FALSE(QFileInfo::exists(tmp.file("listed.mp3")));
}

// Ctrl+C (SIGINT to the program) aborts like the Abort button: ffmpeg is
// asked to stop, the status says aborted, and the cut file is not kept.
TEST_F(Unattended, InterruptAborts)
{
    const QString in = tmp.file("long.avi"); // an AVI is accepted whatever the settings say
    ASSERT_TRUE(testenv::MakeMedia(in, {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=300", "-ac",
                                        "1", "-c:a", "pcm_s16le"}));
    const QString out = tmp.file("long.mp3");
    QProcess p;
    p.setWorkingDirectory(tmp.path());
    p.setProcessEnvironment(Headless());
    p.start(program, {"-AUTOCONVERT", "-AUTOCLOSE", in});
    ASSERT_TRUE(p.waitForStarted());
    QElapsedTimer t;
    t.start();
    // ffmpeg writes beside the output until it has finished.
    const auto written = [&] {
        const QStringList names = QDir(tmp.path()).entryList({".long.varnello-*.mp3"}, QDir::Files | QDir::Hidden);
        return names.isEmpty() ? qint64(0) : QFileInfo(tmp.file(names.first())).size();
    };
    while (written() == 0 && t.elapsed() < 30000)
        QThread::msleep(20);
    ASSERT_GT(written(), 0);
    ::kill(pid_t(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("aborted"));
    EXPECT_TRUE(p.readAllStandardOutput().contains(": Aborted"));
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_EQ(written(), 0); // nor its temporary file
}

TEST_F(Unattended, FileListArgument)
{
    const QString a = Media("l1.avi");
    const QString b = Media("l2.avi");
    const QString lst = tmp.write("files.lst", (a + "\r\n" + b + "\r\n").toUtf8());
    EXPECT_EQ(Run({"-AUTOCONVERT", "-AUTOCLOSE", "-SILENT", lst}), 0) << qPrintable(err);
    EXPECT_TRUE(QFileInfo::exists(tmp.file("l1.mp3")));
    EXPECT_TRUE(QFileInfo::exists(tmp.file("l2.mp3")));
}

} // namespace
