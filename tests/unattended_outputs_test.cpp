// What the built program leaves in the output folder: a file appears under its
// name only when its conversion succeeded (never through a link standing
// there, never cut short by a failure, an abort or a kill), leftovers of a
// killed run go the next time (and nothing else: not the user's files, not
// another running program's), and a tool that prints without end neither
// swamps the program nor its error report. The conversions run through the
// real ffmpeg or a stand-in that passes the input listing on to it.
#include "convert_testutil.h"
#include "settings/profiles.h"
#include "testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <functional>
#include <iostream>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>
#include <sys/time.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class UnattendedOutputs : public ::testing::Test {
protected:
    testenv::TempDir tmp;
    QString prog, program, outDir, err, out;
    QProcessEnvironment extraEnv;

    void SetUp() override
    {
        if (testenv::ToolOnPath("ffmpeg").isEmpty())
            GTEST_SKIP() << "ffmpeg not on PATH";
        program = testenv::CopyProgram(tmp);
        ASSERT_FALSE(program.isEmpty());
        prog = QFileInfo(program).path();
        outDir = tmp.mkdir("out");
    }

    QString Media(const QString& name) const
    {
        const QString dst = tmp.file(name);
        QFile::remove(dst);
        EXPECT_TRUE(QFile::copy(testenv::SharedMedia("avi_mp3"), dst));
        return dst;
    }

    // A stand-in ffmpeg: the conversion (its parameters start with -y) runs
    // body with $out set to the output argument; the listing goes to ffmpeg.
    QString FakeFfmpeg(const QString& name, const QByteArray& body) const
    {
        return testenv::WriteScript(tmp, name,
                                    "if [ \"$1\" != -y ]; then exec '" + testenv::ToolOnPath("ffmpeg").toUtf8() +
                                        "' \"$@\"; fi\nfor a; do out=\"$a\"; done\n" + body + "\n");
    }

    QProcess* Start(const QStringList& args)
    {
        auto* p = new QProcess;
        p->setWorkingDirectory(tmp.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        env.insert(extraEnv);
        p->setProcessEnvironment(env);
        p->start(program, QStringList{"-AUTOCONVERT", "-AUTOCLOSE"} + args);
        EXPECT_TRUE(p->waitForStarted());
        return p;
    }
    int Finish(QProcess* p)
    {
        EXPECT_TRUE(p->waitForFinished(120000)); // a guard against a hang, not a speed target
        out = QString::fromUtf8(p->readAllStandardOutput());
        err = QString::fromUtf8(p->readAllStandardError());
        const int code = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
        delete p;
        return code;
    }
    int Run(const QStringList& args) { return Finish(Start(args)); }

    // A profile of the default settings with change applied, for -PROFILE=.
    QString Profile(const std::function<void(varnello::TEncoderSettings&)>& change) const
    {
        varnello::TEncoderSettings s;
        varnello::SetDefaultParams(s, "Auto");
        change(s);
        const QString file = tmp.file("profile.ini");
        EXPECT_TRUE(varnello::SaveProfile(file, s));
        return file;
    }
    // The files (not the hidden ones) in a folder.
    static QStringList Files(const QString& dir) { return QDir(dir).entryList(QDir::Files, QDir::Name); }

    // The hidden files in the output folder (temporary outputs among them).
    QStringList Hidden() const
    {
        QStringList names;
        for (const QString& name : QDir(outDir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
            if (name.startsWith('.'))
                names << name;
        return names;
    }
    QStringList Temporaries() const
    {
        QStringList names;
        for (const QString& name : Hidden())
            if (name.contains(".varnello-"))
                names << name;
        return names;
    }

    // Waits until the stand-in has written into its temporary file (of the
    // extension ext, when given); its name, empty when it never did.
    QString WaitForTemporaryFile(const QString& ext = QString(), qint64 minSize = 1) const
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000) {
            for (const QString& name : Temporaries())
                if (name.endsWith(ext) && QFileInfo(outDir + "/" + name).size() >= minSize)
                    return name;
            QThread::msleep(20);
        }
        return QString();
    }

    // Kills the program and its ffmpeg, which leads a group of its own.
    static void KillWithChildren(QProcess* p)
    {
        const QByteArray children = ReadAll(QString("/proc/%1/task/%1/children").arg(p->processId()));
        ::kill(pid_t(p->processId()), SIGKILL);
        for (const QByteArray& id : children.simplified().split(' '))
            if (id.toInt() > 0)
                ::kill(-id.toInt(), SIGKILL);
    }

    static bool MakeOld(const QString& path)
    {
        const timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
        return ::utimes(QFile::encodeName(path).constData(), old) == 0;
    }
};

// -OVERWRITE=1 with a link under the output name: the link is replaced by the
// new file, and what it pointed to (outside the output folder) is untouched.
TEST_F(UnattendedOutputs, OverwriteReplacesALinkNotItsTarget)
{
    struct Case {
        const char* name;
        bool targetExists;
    };
    const QString clip = Media("clip.avi");
    for (const Case& c : {Case{"link to a file elsewhere", true}, Case{"dangling link", false}}) {
        SCOPED_TRACE(c.name);
        const QString target = tmp.file(QString("elsewhere/") + (c.targetExists ? "victim.txt" : "missing.txt"));
        QDir().mkpath(tmp.file("elsewhere"));
        if (c.targetExists)
            tmp.write("elsewhere/victim.txt", "precious");
        const QString link = outDir + "/clip.mp3";
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(target, link));

        EXPECT_EQ(Run({"-OVERWRITE=1", "-OUTDIR=" + outDir, clip}), 0) << qPrintable(err);
        EXPECT_FALSE(QFileInfo(link).isSymLink());
        EXPECT_EQ(testenv::Probe(link).value("codec_name"), "mp3");
        if (c.targetExists) {
            EXPECT_EQ(ReadAll(target), "precious");
        } else {
            EXPECT_FALSE(QFileInfo::exists(target));
        }
        EXPECT_TRUE(out.contains(": OK - Overwritten")) << qPrintable(out);
        EXPECT_TRUE(Hidden().isEmpty()) << qPrintable(Hidden().join(' '));
    }
}

// A conversion that fails, is aborted or is killed leaves nothing under the
// output's name, so a later run with "Skip file" converts it instead of
// counting a cut file as done; a file that was there before stays as it was.
TEST_F(UnattendedOutputs, NothingUnderTheNameUnlessTheConversionSucceeded)
{
    const QString clip = Media("clip.avi");
    const QString final = outDir + "/clip.mp3";
    struct Case {
        const char* name;
        QByteArray body;
        enum { Fails, Aborted, Killed } how;
        int status; // exit status of the program (-1: killed)
    };
    const Case cases[] = {
        {"ffmpeg fails half-way", "printf 'half a file' > \"$out\"; exit 1", Case::Fails, 1},
        {"Ctrl+C", "printf 'half a file' > \"$out\"; exec sleep 30", Case::Aborted, 2},
        {"program killed", "printf 'half a file' > \"$out\"; exec sleep 30", Case::Killed, -1},
    };
    tmp.write("out/.clip.mp3.notes", "the user's own hidden file"); // never touched
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(final);
        const QString fake = FakeFfmpeg("ffmpeg-fake", c.body);
        QProcess* p = Start({"-OVERWRITE=2", "-FFMPEG=" + fake, "-OUTDIR=" + outDir, clip});
        if (c.how != Case::Fails) {
            ASSERT_FALSE(WaitForTemporaryFile().isEmpty());
            if (c.how == Case::Aborted)
                ::kill(pid_t(p->processId()), SIGINT);
            else
                KillWithChildren(p);
        }
        EXPECT_EQ(Finish(p), c.status) << qPrintable(err);
        EXPECT_FALSE(QFileInfo::exists(final));
        EXPECT_FALSE(QFileInfo(final).isSymLink());
        if (c.how == Case::Killed) {
            // What the killed run left is removed by the next run into the
            // same folder, as long as it is older than that run.
            const QStringList left = Temporaries();
            ASSERT_EQ(left.size(), 1);
            EXPECT_TRUE(left[0].startsWith(".clip.varnello-") && left[0].endsWith(".mp3")) << qPrintable(left[0]);
            ASSERT_TRUE(MakeOld(outDir + "/" + left[0]));
        } else {
            EXPECT_EQ(Hidden(), QStringList{".clip.mp3.notes"});
        }

        EXPECT_EQ(Run({"-OVERWRITE=2", "-OUTDIR=" + outDir, clip}), 0) << qPrintable(err);
        EXPECT_TRUE(out.contains(": OK")) << qPrintable(out);
        EXPECT_FALSE(out.contains("Skipped")) << qPrintable(out);
        EXPECT_EQ(testenv::Probe(final).value("codec_name"), "mp3");
        EXPECT_EQ(Hidden(), QStringList{".clip.mp3.notes"});
    }

    // Over an existing file, a failed conversion leaves the old file whole.
    tmp.write("out/clip.mp3", "the earlier file");
    const QString failing = FakeFfmpeg("ffmpeg-failing", "printf 'half a file' > \"$out\"; exit 1");
    EXPECT_EQ(Run({"-OVERWRITE=1", "-FFMPEG=" + failing, "-OUTDIR=" + outDir, clip}), 1);
    EXPECT_EQ(ReadAll(final), "the earlier file");
    EXPECT_EQ(Hidden(), QStringList{".clip.mp3.notes"});
}

// The cleanup of leftovers passes over the user's own files, however much
// their names look like the program's temporary files and however old they
// are: the input being converted, and hidden files in an output folder.
TEST_F(UnattendedOutputs, CleanupLeavesTheUsersFilesAlone)
{
    const QString clip = Media("clip.avi");
    const struct {
        const char* name;
        QString input;      // converted beside itself
        QStringList others; // files in the output folder of a batch of clip
    } cases[] = {
        {"the input", Media(".holiday.varnello-Summer.avi"), {}},
        {"hidden files in the output folder",
         clip,
         {".notes.varnello-backup", ".thesis.varnello-draft2.odt", ".clip.varnello-abc123.mp3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList files{c.input};
        for (const QString& name : c.others)
            files << tmp.write("out/" + name, "the user's own file");
        for (const QString& f : files)
            ASSERT_TRUE(MakeOld(f));
        const QStringList args = c.others.isEmpty() ? QStringList{"-OVERWRITE=1", c.input}
                                                    : QStringList{"-OVERWRITE=1", "-OUTDIR=" + outDir, c.input};
        EXPECT_EQ(Run(args), 0) << qPrintable(err);
        EXPECT_TRUE(out.contains(": OK")) << qPrintable(out);
        for (const QString& f : files)
            EXPECT_TRUE(QFileInfo::exists(f)) << qPrintable(f);
        EXPECT_TRUE(ReadAll(c.input) == ReadAll(testenv::SharedMedia("avi_mp3")));
    }
}

// A second run into the same folder leaves a running conversion's temporary
// file alone, even one unchanged for a while (ffmpeg waiting on a slow input).
TEST_F(UnattendedOutputs, SecondRunLeavesARunningConversionAlone)
{
    const QString first = Media("first.avi");
    const QString second = Media("second.avi");
    const QString audio = tmp.file("audio.mp3");
    ASSERT_TRUE(testenv::MakeMedia(audio, {"-f", "lavfi", "-i", "sine=duration=1"}));
    const QString opened = tmp.file("opened");
    const QString go = tmp.file("go");
    // Opens its output at once, as ffmpeg does, and writes only once told.
    const QString slow =
        FakeFfmpeg("ffmpeg-slow", "exec 3>\"$out\"\n: > '" + opened.toUtf8() + "'\nwhile [ ! -e '" + go.toUtf8() +
                                      "' ]; do sleep 0.05; done\ncat '" + audio.toUtf8() + "' >&3");
    QProcess* running = Start({"-OVERWRITE=1", "-FFMPEG=" + slow, "-OUTDIR=" + outDir, first});
    QElapsedTimer clock;
    clock.start();
    while (!QFileInfo::exists(opened) && clock.elapsed() < 60000)
        QThread::msleep(20);
    const QString temporary = WaitForTemporaryFile(".mp3", 0);
    ASSERT_FALSE(temporary.isEmpty());
    ASSERT_TRUE(MakeOld(outDir + "/" + temporary));

    EXPECT_EQ(Run({"-OVERWRITE=1", "-OUTDIR=" + outDir, second}), 0) << qPrintable(err);
    EXPECT_TRUE(QFileInfo::exists(outDir + "/" + temporary));
    tmp.write("go", "");
    EXPECT_EQ(Finish(running), 0) << qPrintable(err);
    EXPECT_TRUE(out.contains(": OK")) << qPrintable(out);
    for (const char* name : {"first.mp3", "second.mp3"})
        EXPECT_EQ(testenv::Probe(outDir + "/" + name).value("codec_name"), "mp3") << name;
    EXPECT_TRUE(Hidden().isEmpty()) << qPrintable(Hidden().join(' '));
}

// The cover picture is taken into a temporary file beside the output, not
// into the system's temporary folder: a run killed while it is taken leaves
// nothing that the next run into the folder does not remove.
TEST_F(UnattendedOutputs, KilledCoverStepLeavesNothingBehind)
{
    const QString clip = Media("clip.avi");
    const QString systemTemp = tmp.mkdir("system-temp");
    extraEnv.insert("TMPDIR", systemTemp);
    tmp.write("prog/profiles/__Last.ini", "[MAIN]\r\nAppName=Varnello\r\n[FORMATS]\r\nCoverArt=2\r\n");
    const QString stuck = FakeFfmpeg("ffmpeg-stuck-on-cover",
                                     "case \"$out\" in *.jpg) printf picture > \"$out\"; exec sleep 30;; esac\nexec '" +
                                         testenv::ToolOnPath("ffmpeg").toUtf8() + "' \"$@\"");
    QProcess* p = Start({"-OVERWRITE=1", "-FFMPEG=" + stuck, "-OUTDIR=" + outDir, clip});
    const QString picture = WaitForTemporaryFile(".jpg");
    ASSERT_FALSE(picture.isEmpty());
    EXPECT_TRUE(picture.startsWith(".clip.varnello-")) << qPrintable(picture);
    KillWithChildren(p);
    Finish(p);
    EXPECT_TRUE(QDir(systemTemp).isEmpty()) << qPrintable(QDir(systemTemp).entryList(QDir::Files).join(' '));
    const QStringList left = Temporaries();
    EXPECT_EQ(left.size(), 2) << qPrintable(left.join(' ')); // the audio and the picture
    for (const QString& name : left)
        ASSERT_TRUE(MakeOld(outDir + "/" + name));

    EXPECT_EQ(Run({"-OVERWRITE=1", "-OUTDIR=" + outDir, clip}), 0) << qPrintable(err);
    EXPECT_EQ(testenv::Probe(outDir + "/clip.mp3").value("codec_name"), "mp3");
    EXPECT_TRUE(Hidden().isEmpty()) << qPrintable(Hidden().join(' '));
    EXPECT_TRUE(QDir(systemTemp).isEmpty());
}

// An ordinary video carries no picture of its own: "the source's, else a
// frame" gives it a frame and keeps a picture the source has; "the source's"
// alone converts it without one and the row says so.
TEST_F(UnattendedOutputs, CoverFromTheSourceElseAFrame)
{
    const QString picture = tmp.file("red.jpg");
    ASSERT_TRUE(testenv::MakeMedia(picture, {"-f", "lavfi", "-i", "color=c=red:s=800x400", "-frames:v", "1"}));
    const QString withPicture = tmp.file("pic.m4a");
    ASSERT_TRUE(
        testenv::MakeMedia(withPicture, {"-f", "lavfi", "-i", "sine=duration=2", "-i", picture, "-map", "0", "-map",
                                         "1", "-c:a", "aac", "-c:v", "copy", "-disposition:v", "attached_pic"}));
    const QString film = Media("film.avi"); // 160x120, no picture of its own
    struct Case {
        const char* cover;
        QString input;
        std::optional<QSize> size;
        const char* status;
    };
    const Case cases[] = {
        {"SOURCE,FRAME:50", withPicture, QSize(600, 300), ": OK ("},
        {"SOURCE,FRAME:50", film, QSize(160, 120), ": OK ("},
        {"SOURCE", withPicture, QSize(600, 300), ": OK ("},
        {"SOURCE", film, std::nullopt, ": OK - No cover in the source ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.cover, QFileInfo(c.input).fileName()).toStdString());
        const QString output = outDir + "/" + QFileInfo(c.input).completeBaseName() + ".mp3";
        QFile::remove(output);
        EXPECT_EQ(Run({"-ACCEPTALL", QString("-COVER=") + c.cover, "-OUTDIR=" + outDir, c.input}), 0)
            << qPrintable(err);
        EXPECT_TRUE(out.contains(c.status)) << qPrintable(out);
        EXPECT_EQ(testenv::CoverOf(output), c.size);
    }
    EXPECT_TRUE(Hidden().isEmpty()) << qPrintable(Hidden().join(' '));
}

// A tag or a file name that holds one of ffmpeg's write-error phrases: ffmpeg
// echoes it in its listing, which says nothing about the output.
TEST_F(UnattendedOutputs, WriteErrorPhrasesInNamesAndTagsAreNoFailure)
{
    const QString clip = tmp.file("No space left on device.avi");
    ASSERT_TRUE(testenv::MakeMedia(clip, {"-i", testenv::SharedMedia("avi_mp3"), "-c", "copy", "-metadata",
                                          "title=Error writing trailer", "-metadata", "comment=Error closing file"}));
    EXPECT_EQ(Run({"-OUTDIR=" + outDir, clip}), 0) << qPrintable(err);
    EXPECT_TRUE(out.contains(": OK")) << qPrintable(out);
    EXPECT_EQ(testenv::Probe(outDir + "/No space left on device.mp3").value("codec_name"), "mp3");
}

// A file name that holds a line break and one of ffmpeg's write-error
// phrases: ffmpeg's echo of the name runs on over lines of their own (after a
// carriage return, over the line so far), which say nothing about the output.
TEST_F(UnattendedOutputs, LineBreaksInNamesAreNoWriteError)
{
    for (const char* name : {"x\nError writing trailer", "x\rNo space left on device", "x\r\nError closing file\nb"}) {
        SCOPED_TRACE(QByteArray(name).toPercentEncoding().constData());
        const QString clip = Media(QString(name) + ".avi");
        EXPECT_EQ(Run({"-OUTDIR=" + outDir, clip}), 0) << qPrintable(err);
        EXPECT_TRUE(out.contains(": OK")) << qPrintable(out);
        EXPECT_EQ(testenv::Probe(outDir + "/" + name + ".mp3").value("codec_name"), "mp3");
    }
}

// A start past the end of the audio but inside the film (its video runs on):
// no format, a stream copy included, passes an output without audio as
// converted; a start inside the audio converts in each.
TEST_F(UnattendedOutputs, AnOutputWithoutAudioFailsInEveryFormat)
{
    using varnello::TOutputFormat;
    const QString clip = tmp.file("short audio.avi");
    ASSERT_TRUE(testenv::MakeMedia(clip, {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=5", "-f", "lavfi",
                                          "-i", "sine=duration=1", "-c:v", "mpeg4", "-c:a", "libmp3lame"}));
    for (const TOutputFormat format :
         {TOutputFormat::MP3, TOutputFormat::WAV, TOutputFormat::Extract, TOutputFormat::FLAC, TOutputFormat::Opus,
          TOutputFormat::AAC, TOutputFormat::OGG}) {
        for (const int startMs : {3000, 200}) {
            SCOPED_TRACE(testing::Message() << "format " << int(format) << ", start " << startMs << " ms");
            const QString profile = Profile([&](varnello::TEncoderSettings& s) {
                s.OutputFormat = format;
                convtest::SetOffset(s.TimeStart, 0, 0, startMs / 1000, startMs % 1000);
            });
            const bool noAudio = startMs > 1000;
            EXPECT_EQ(Run({"-PROFILE=" + profile, "-OUTDIR=" + outDir, clip}), noAudio ? 1 : 0) << qPrintable(err);
            const QStringList outputs = Files(outDir);
            if (noAudio) {
                EXPECT_TRUE(outputs.isEmpty()) << qPrintable(outputs.join(' '));
                EXPECT_TRUE(err.contains("The output file holds no audio.")) << qPrintable(err);
            } else {
                EXPECT_EQ(outputs.size(), 1);
                for (const QString& name : outputs)
                    EXPECT_FALSE(testenv::Probe(outDir + "/" + name).value("codec_name").isEmpty());
            }
            for (const QString& name : outputs)
                QFile::remove(outDir + "/" + name);
        }
    }
}

// A file that holds no audio stream at all (a film without sound, with
// subtitles or without) is refused before ffmpeg is asked to convert it, in its own words and
// whatever the format; the file beside it in the batch converts.
TEST_F(UnattendedOutputs, AFileWithoutAudioIsRefusedBeforeFfmpegRuns)
{
    using varnello::TOutputFormat;
    const QString silent = tmp.file("silent film.mp4");
    ASSERT_TRUE(
        testenv::MakeMedia(silent, {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1", "-c:v", "mpeg4"}));
    // Video and subtitles, no sound.
    const QString subtitled = tmp.file("subtitled.mkv");
    const QString srt = tmp.write("words.srt", "1\n00:00:00,000 --> 00:00:00,800\nHello\n");
    ASSERT_TRUE(testenv::MakeMedia(subtitled, {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1", "-i", srt,
                                               "-c:v", "mpeg4", "-c:s", "srt"}));
    tmp.write("prog/Varnello.ini", "[MAIN]\r\nAcceptAllMediaFiles=1\r\n");
    const QString clip = Media("clip.avi");
    const QString started = tmp.file("conversions started");
    const QString ffmpeg = FakeFfmpeg("ffmpeg-counting", "echo \"$out\" >> '" + started.toUtf8() + "'\nexec '" +
                                                             testenv::ToolOnPath("ffmpeg").toUtf8() + "' \"$@\"");
    for (const QString& input : {silent, subtitled}) {
        for (const TOutputFormat format : {TOutputFormat::MP3, TOutputFormat::Extract, TOutputFormat::FLAC}) {
            SCOPED_TRACE(testing::Message() << qPrintable(input) << ", format " << int(format));
            QFile::remove(started);
            const QString profile = Profile([&](varnello::TEncoderSettings& s) { s.OutputFormat = format; });
            EXPECT_EQ(Run({"-PROFILE=" + profile, "-OUTDIR=" + outDir, "-FFMPEG=" + ffmpeg, input, clip}), 1)
                << qPrintable(err);
            EXPECT_TRUE(out.contains("[1/2] " + input + " -> ")) << qPrintable(out);
            EXPECT_TRUE(out.contains(": Error - No audio stream")) << qPrintable(out);
            EXPECT_TRUE(err.contains("File no 1 \"" + input + "\" was not converted: The file holds no audio stream"))
                << qPrintable(err);
            EXPECT_FALSE(err.contains("probably damaged")) << qPrintable(err);
            // One conversion only, the clip's, which gave the one output.
            const QStringList runs = QString::fromUtf8(ReadAll(started)).split('\n', Qt::SkipEmptyParts);
            EXPECT_EQ(runs.size(), 1) << qPrintable(runs.join('\n'));
            const QStringList outputs = Files(outDir);
            ASSERT_EQ(outputs.size(), 1) << qPrintable(outputs.join(' '));
            EXPECT_TRUE(outputs[0].startsWith("clip.")) << qPrintable(outputs[0]);
            for (const QString& name : outputs)
                QFile::remove(outDir + "/" + name);
        }
    }
}

// Even loudness through the built program: 1 kHz sines, a tone whose quiet
// ends the meter's gate leaves out, level steps, speech, noise bursts whose
// peaks stand far above their loudness, a very quiet and a limited loud
// file, and 5.1 made stereo for MP3 or kept for FLAC, in the lossy formats
// and a lossless one. Every output ends within 0.5 LU of its target with its
// true peak at or under -1 dBTP.
TEST_F(UnattendedOutputs, EvenLoudnessLandsOnTargetUnderTheCeiling)
{
    using varnello::TOutputFormat;
    tmp.write("prog/Varnello.ini", "[MAIN]\r\nAcceptAllMediaFiles=1\r\n");
    const auto level = [](double db) { return QString::number(std::pow(10.0, db / 20), 'f', 6); };
    const auto dbAt = [&](double db, int hz) { return level(db) + "*sin(2*PI*" + QString::number(hz) + "*t)"; };
    // A stereo source of one expression.
    const auto stereo = [](const QString& e, const char* seconds) {
        return QStringList{"-f", "lavfi", "-i", "aevalsrc='" + e + "|" + e + "':d=" + seconds, "-c:a", "pcm_s16le"};
    };
    const QString tone = "*sin(2*PI*1000*t)";
    struct Source {
        const char* file;
        QStringList args;
    };
    const Source sources[] = {
        {"sine 23.wav", stereo(dbAt(-23, 1000), "4")},
        {"sine 33.wav", stereo(dbAt(-33, 1000), "4")},
        // 3 : 20 : 3 of the usual gate case, at a fifth of its length.
        {"gate.wav", stereo("if(between(t,0.6,4.6)," + level(-20) + "," + level(-33) + ")" + tone, "5.2")},
        {"steps 69 33 20.wav", stereo("if(lt(t,1)+gte(t,4)," + level(-69) + ",if(lt(t,2)+gte(t,3)," + level(-33) + "," +
                                          level(-20) + "))" + tone,
                                      "5")},
        {"steps 23 17.wav", stereo("if(lt(t,2)+gte(t,4)," + level(-23) + "," + level(-17) + ")" + tone, "6")},
        {"bursts.wav",
         {"-f", "lavfi", "-i",
          "anoisesrc=color=pink:amplitude=0.5:d=6:seed=7,volume='if(lt(mod(t,1),0.1),1,0.03)':eval=frame", "-ac", "2",
          "-c:a", "pcm_s16le"}},
        {"quiet.wav",
         {"-f", "lavfi", "-i", "aevalsrc='" + dbAt(-60, 1000) + "|" + dbAt(-60, 440) + "':d=4", "-c:a", "pcm_s16le"}},
        {"loud.wav",
         {"-f", "lavfi", "-i",
          "anoisesrc=color=pink:amplitude=1:d=4:seed=5,volume=12dB,alimiter=limit=0.95:level=false", "-ac", "2", "-c:a",
          "pcm_s16le"}},
        // Film sound: the front pair and the centre at -20 dBFS, the
        // surround pair 6 dB louder and lower, the LFE.
        {"surround.mkv",
         {"-f", "lavfi", "-i",
          "aevalsrc='" + dbAt(-20, 1000) + "|" + dbAt(-20, 1000) + "|" + dbAt(-20, 440) + "|" + dbAt(-20, 50) + "|" +
              dbAt(-14, 300) + "|" + dbAt(-14, 300) + "':d=4:channel_layout=5.1(side)",
          "-c:a", "ac3", "-b:a", "384k"}},
    };
    for (const Source& source : sources)
        ASSERT_TRUE(testenv::MakeMedia(tmp.file(source.file), source.args)) << source.file;
    // Speech, where a speech synthesiser is installed.
    const QString espeak = testenv::ToolOnPath("espeak-ng");
    if (!espeak.isEmpty()) {
        QProcess p;
        p.start(espeak, {"-w", tmp.file("voice.wav"),
                         "Varnello takes the audio out of video files. It measures the loudness first, then it brings "
                         "every file to the same level, so that one does not reach for the volume between them."});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_TRUE(testenv::MakeMedia(tmp.file("speech.wav"), {"-i", tmp.file("voice.wav"), "-ac", "2"}));
    } else {
        std::cout << "[ INFO     ] espeak-ng not installed: no speech\n";
    }

    // One run of the program per format and target, over its sources.
    struct Batch {
        TOutputFormat format;
        const char* ext;
        int target;
        QStringList files;
    };
    const Batch runs[] = {
        {TOutputFormat::MP3, "mp3", -16,
         {"sine 23.wav", "gate.wav", "steps 69 33 20.wav", "speech.wav", "quiet.wav", "loud.wav", "surround.mkv"}},
        {TOutputFormat::MP3, "mp3", -23, {"sine 33.wav", "steps 23 17.wav"}},
        {TOutputFormat::FLAC, "flac", -16, {"surround.mkv", "bursts.wav"}},
        {TOutputFormat::Opus, "opus", -16, {"speech.wav", "bursts.wav"}},
        {TOutputFormat::AAC, "m4a", -16, {"bursts.wav", "steps 23 17.wav"}},
    };
    for (const Batch& run : runs) {
        QStringList args{"-PROFILE=" + Profile([&](varnello::TEncoderSettings& s) {
                             s.OutputFormat = run.format;
                             s.NormalizeLoudness = true;
                             s.LoudnessTarget = run.target;
                         }),
                         "-OUTDIR=" + outDir};
        QStringList outputs;
        for (const QString& file : run.files) {
            if (!QFileInfo::exists(tmp.file(file)))
                continue; // no speech
            args << tmp.file(file);
            outputs << outDir + "/" + QFileInfo(file).completeBaseName() + "." + run.ext;
        }
        ASSERT_EQ(Run(args), 0) << run.ext << " " << run.target << "\n" << qPrintable(err);
        for (const QString& output : outputs) {
            SCOPED_TRACE(QString("%1 to %2 LUFS").arg(QFileInfo(output).fileName()).arg(run.target).toStdString());
            const testenv::LoudnessReading r = testenv::ReadLoudness(output);
            EXPECT_NEAR(r.Integrated, run.target, 0.5);
            EXPECT_LE(r.TruePeak, -1.0);
        }
    }
    // Made stereo for MP3, kept as it was for FLAC.
    EXPECT_EQ(testenv::Probe(outDir + "/surround.mp3").value("channels"), "2");
    EXPECT_EQ(testenv::Probe(outDir + "/surround.flac").value("channels"), "6");
}

// "All audio tracks" with a long name and a long track title: every output,
// and its numbered name when the name is taken, fits a file name's 255 bytes,
// cut between characters; the console counts each file's outputs.
TEST_F(UnattendedOutputs, AllAudioTracksNamesFitAndAreCounted)
{
    tmp.write("prog/Varnello.ini", "[MAIN]\r\nAcceptAllMediaFiles=1\r\n");
    const QString base = QString(200, 'n');
    const QString film = tmp.file(base + ".mkv");
    const QString title = QString::fromUtf8("\xF0\x9F\x8E\xB5").repeated(60);
    ASSERT_TRUE(testenv::MakeMedia(film, {"-f", "lavfi", "-i", "sine=duration=1", "-f", "lavfi", "-i",
                                          "sine=frequency=880:duration=1", "-map", "0:a", "-map", "1:a", "-c:a",
                                          "libmp3lame", "-metadata:s:a:1", "title=" + title}));
    const QString profile = Profile([](varnello::TEncoderSettings& s) { s.AllAudioTracks = true; });
    for (const int run : {1, 2}) {
        SCOPED_TRACE(run);
        EXPECT_EQ(Run({"-PROFILE=" + profile, "-OUTDIR=" + outDir, film}), 0) << qPrintable(err);
        EXPECT_TRUE(out.startsWith("[1/1, output 1/2] " + film + " -> ")) << qPrintable(out);
        EXPECT_TRUE(out.contains("\n[1/1, output 2/2] " + film + " -> ")) << qPrintable(out);
        const QStringList outputs = Files(outDir);
        EXPECT_EQ(outputs.size(), 2 * run) << qPrintable(outputs.join('\n'));
        for (const QString& name : outputs) {
            EXPECT_LE(QFile::encodeName(name).size(), 255);
            EXPECT_FALSE(name.contains(QChar(QChar::ReplacementCharacter))) << qPrintable(name);
            EXPECT_TRUE(name.startsWith(base + " - ")) << qPrintable(name);
        }
    }
}

// Failures of the output, not of the input: the error report says what
// became of the output, in one entry, without ffmpeg's banner.
TEST_F(UnattendedOutputs, OutputFailuresSayWhatWentWrongWithTheOutput)
{
    const QString clip = Media("clip.avi");
    tmp.mkdir("taken/clip.mp3");
    const QString readOnlyDir = tmp.mkdir("readonly");
    const testenv::ReadOnlyFolder readOnly(readOnlyDir);
    const QString removing = FakeFfmpeg("ffmpeg-removing", "printf data > \"$out\"; rm -f \"$out\"");
    struct Case {
        const char* name;
        QStringList args;
        const char* reason;
    };
    QList<Case> cases = {
        {"a folder at the output name", {"-OVERWRITE=1", "-OUTDIR=" + tmp.file("taken")}, "Is a directory"},
        {"a name too long", {"-OUTDIR=" + outDir, "-OUTFILE=" + QString(300, 'l') + ".mp3"}, "File name too long"},
        {"the temporary file removed",
         {"-FFMPEG=" + removing, "-OUTDIR=" + outDir},
         "was not converted: The output file was not written."},
    };
    if (readOnly.ok())
        cases.append({"a read-only folder", {"-OUTDIR=" + readOnlyDir}, "Cannot create a temporary file in"});
    else
        std::cout << "read-only folder left out: " << qPrintable(readOnly.why()) << "\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Run(c.args + QStringList{clip}), 1) << qPrintable(err);
        EXPECT_TRUE(err.contains("File no 1 \"" + clip + "\" was not converted: ")) << qPrintable(err);
        EXPECT_TRUE(err.contains(c.reason)) << qPrintable(err);
        EXPECT_FALSE(err.contains("probably damaged")) << qPrintable(err);
        EXPECT_FALSE(err.contains("ffmpeg version")) << qPrintable(err);
        EXPECT_FALSE(err.contains("\n\n")) << qPrintable(err);
    }
}

// A tool that prints without end: the error report holds the end of its
// output and says how much was left out, and Ctrl+C still ends the run.
TEST_F(UnattendedOutputs, ToolOutputIsKeptToABoundedTail)
{
    const QString clip = Media("clip.avi");
    {
        SCOPED_TRACE("a million lines, then a failure");
        const QString fake = FakeFfmpeg("ffmpeg-chatty", "seq 1000000 | sed 's/^/warning line /'; exit 1");
        EXPECT_EQ(Run({"-OVERWRITE=1", "-FFMPEG=" + fake, "-OUTDIR=" + outDir, clip}), 1);
        EXPECT_LT(err.size(), 4 * 1024 * 1024);
        EXPECT_TRUE(err.contains("warning line 1000000")) << qPrintable(err.right(500));
        EXPECT_FALSE(err.contains("warning line 1\r")) << qPrintable(err.left(2000));
        EXPECT_TRUE(err.contains("earlier lines of this output")) << qPrintable(err.left(2000));
    }
    {
        SCOPED_TRACE("no line breaks at all, then Ctrl+C");
        const QString fake = FakeFfmpeg("ffmpeg-endless", "printf x > \"$out\"; tr '\\000' x < /dev/zero");
        QProcess* p = Start({"-OVERWRITE=1", "-FFMPEG=" + fake, "-OUTDIR=" + outDir, clip});
        ASSERT_FALSE(WaitForTemporaryFile().isEmpty());
        QThread::msleep(1000);
        ::kill(pid_t(p->processId()), SIGINT);
        EXPECT_EQ(Finish(p), 2) << qPrintable(err.left(2000));
        EXPECT_LT(err.size(), 4 * 1024 * 1024);
        EXPECT_TRUE(Temporaries().isEmpty());
    }
}

// A file that appears under the output's name while ffmpeg runs is kept:
// only Overwrite replaces it; otherwise the output takes the next numbered
// name, or the row is skipped, and the row's line says which name it got.
TEST_F(UnattendedOutputs, ANameThatAppearsDuringTheConversionIsKept)
{
    const QString clip = Media("clip.avi");
    const QString final = outDir + "/clip.mp3";
    // The conversion goes well; as it ends, someone writes under the name.
    const QString fake =
        FakeFfmpeg("ffmpeg-racing", "'" + testenv::ToolOnPath("ffmpeg").toUtf8() +
                                        "' \"$@\" || exit 1\nprintf 'USER DATA' > '" + final.toUtf8() + "'");
    struct Case {
        const char* policy;
        const char* line;
        QStringList files; // in the output folder afterwards
        bool userDataKept;
    };
    const Case cases[] = {
        {"-OVERWRITE=0", "/clip_001.mp3: OK - Renamed", {"clip.mp3", "clip_001.mp3"}, true},
        {"-OVERWRITE=2", "/clip.mp3: Skipped", {"clip.mp3"}, true},
        {"-OVERWRITE=1", "/clip.mp3: OK (", {"clip.mp3"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.policy);
        for (const QString& f : QDir(outDir).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(outDir + "/" + f);
        EXPECT_EQ(Run({c.policy, "-FFMPEG=" + fake, "-OUTDIR=" + outDir, clip}), 0) << qPrintable(err);
        EXPECT_TRUE(out.contains(c.line)) << qPrintable(out);
        EXPECT_EQ(QDir(outDir).entryList(QDir::Files | QDir::Hidden, QDir::Name), c.files);
        if (c.userDataKept) {
            EXPECT_EQ(ReadAll(final), "USER DATA");
        }
        for (const QString& f : c.files) {
            if (!c.userDataKept || f != "clip.mp3") {
                EXPECT_EQ(testenv::Probe(outDir + "/" + f).value("codec_name"), "mp3") << qPrintable(f);
            }
        }
    }
}

// Two rows of one batch with the same output name: the later row gets a
// numbered name under every policy; neither replaces the other's output nor
// is skipped for it. A file that was there before the batch still follows
// the policy.
TEST_F(UnattendedOutputs, RowsOfOneBatchNeverReplaceOrSkipEachOther)
{
    tmp.mkdir("d1");
    tmp.mkdir("d2");
    const QString first = Media("d1/clip.avi");
    const QString second = Media("d2/clip.avi");
    struct Case {
        const char* policy;
        bool fileBefore;
        const char* firstLine;
        const char* secondLine;
    };
    const Case cases[] = {
        {"-OVERWRITE=0", false, "/clip.mp3: OK (", "/clip_001.mp3: OK - Renamed"},
        {"-OVERWRITE=1", false, "/clip.mp3: OK (", "/clip_001.mp3: OK - Renamed"},
        {"-OVERWRITE=2", false, "/clip.mp3: OK (", "/clip_001.mp3: OK - Renamed"},
        {"-OVERWRITE=1", true, "/clip.mp3: OK - Overwritten", "/clip_001.mp3: OK - Renamed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.policy << " " << c.fileBefore);
        for (const QString& f : QDir(outDir).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(outDir + "/" + f);
        if (c.fileBefore)
            tmp.write("out/clip.mp3", "the earlier file");
        EXPECT_EQ(Run({c.policy, "-OUTDIR=" + outDir, first, second}), 0) << qPrintable(err);
        const QStringList lines = out.split('\n');
        ASSERT_GE(lines.size(), 2) << qPrintable(out);
        EXPECT_TRUE(lines[0].contains(c.firstLine)) << qPrintable(out);
        EXPECT_TRUE(lines[1].contains(c.secondLine)) << qPrintable(out);
        EXPECT_EQ(QDir(outDir).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{"clip.mp3", "clip_001.mp3"}));
        for (const char* f : {"clip.mp3", "clip_001.mp3"})
            EXPECT_EQ(testenv::Probe(outDir + "/" + f).value("codec_name"), "mp3") << f;
    }
}

// Reads a pipe into a file until the pipe's last writer is gone.
class PipeReader {
public:
    PipeReader(const QString& fifo, const QString& into) : fifo_(fifo)
    {
        reader_.start("/bin/sh", {"-c", "exec cat \"$0\" > \"$1\"", fifo, into});
        reader_.waitForStarted();
    }
    // Lets the reader end (a writer that comes and goes), then waits for it.
    ~PipeReader()
    {
        for (int i = 0; i < 500 && !reader_.waitForFinished(10); ++i) {
            const int fd = ::open(QFile::encodeName(fifo_).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
                break;
            }
        }
        if (!reader_.waitForFinished(10000))
            reader_.kill();
        reader_.waitForFinished();
    }

private:
    QString fifo_;
    QProcess reader_;
};

// A device or a pipe named with -OUTFILE is written in place whatever the
// policy, with the format given to ffmpeg (a device's name tells none): it
// is never given a numbered name nor skipped.
TEST_F(UnattendedOutputs, DeviceOrPipeNamedAsOutputIsWrittenInPlace)
{
    const QString clip = Media("clip.avi");
    const QString sink = tmp.file("sink");
    ASSERT_EQ(::mkfifo(QFile::encodeName(sink).constData(), 0600), 0);
    struct Case {
        const char* name;
        QString output;
        const char* policy;
    };
    const Case cases[] = {
        {"/dev/null with Overwrite", "/dev/null", "-OVERWRITE=1"},
        {"a pipe with Rename", sink, "-OVERWRITE=0"},
        {"a pipe with Skip", sink, "-OVERWRITE=2"},
        {"a pipe with Overwrite", sink, "-OVERWRITE=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString captured = tmp.file("captured.mp3");
        QFile::remove(captured);
        {
            std::unique_ptr<PipeReader> reader;
            if (c.output == sink)
                reader = std::make_unique<PipeReader>(sink, captured);
            EXPECT_EQ(Run({c.policy, "-OUTFILE=" + c.output, clip}), 0) << qPrintable(err);
        }
        EXPECT_TRUE(out.contains("-> " + c.output + ": OK (")) << qPrintable(out);
        if (c.output == sink) {
            EXPECT_GT(QFileInfo(captured).size(), 10000);
            EXPECT_EQ(testenv::Probe(captured).value("codec_name"), "mp3");
        }
        EXPECT_EQ(QDir(tmp.path()).entryList({"sink*", ".sink*"}, QDir::AllEntries | QDir::Hidden | QDir::System),
                  QStringList{"sink"});
    }
}

// Someone else's link under the output's name, to their pipe in a shared
// folder: Overwrite replaces the link by the new file and writes nothing
// into the pipe.
TEST_F(UnattendedOutputs, OverwriteReplacesSomeoneElsesLinkToAPipe)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a link that belongs to another user can only be made by root";
    const QString clip = Media("clip.avi");
    const QString shared = tmp.mkdir("shared");
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString pipe = shared + "/their.pipe";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0666), 0);
    ASSERT_EQ(::chown(QFile::encodeName(pipe).constData(), 65534, 65534), 0);
    const QString link = outDir + "/clip.mp3";
    ASSERT_TRUE(QFile::link(pipe, link));
    ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);
    const QString captured = tmp.file("captured");
    {
        PipeReader reader(pipe, captured);
        EXPECT_EQ(Run({"-OVERWRITE=1", "-OUTDIR=" + outDir, clip}), 0) << qPrintable(err);
    }
    EXPECT_TRUE(out.contains("/clip.mp3: OK - Overwritten")) << qPrintable(out);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(testenv::Probe(link).value("codec_name"), "mp3");
    EXPECT_EQ(QFileInfo(captured).size(), 0);
    EXPECT_TRUE(Hidden().isEmpty()) << qPrintable(Hidden().join(' '));
}

// Overwrite puts a new file under the name: it keeps the replaced file's
// permission bits and (where the user may give it) its group; a hard link to
// the old file keeps the old content.
TEST_F(UnattendedOutputs, OverwriteKeepsTheReplacedFilesModeAndGroup)
{
    const QString clip = Media("clip.avi");
    const QString final = tmp.write("out/clip.mp3", "the earlier file");
    const QString hardLink = tmp.file("earlier.mp3");
    ASSERT_EQ(::link(QFile::encodeName(final).constData(), QFile::encodeName(hardLink).constData()), 0);
    // Root hands the file to another user and group; anyone else keeps it.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(final).constData(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(final).constData(), 0660), 0);
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(final).constData(), &before), 0);

    const mode_t umask = ::umask(022); // a new file would be 0644
    const int status = Run({"-OVERWRITE=1", "-OUTDIR=" + outDir, clip});
    ::umask(umask);
    EXPECT_EQ(status, 0) << qPrintable(err);
    EXPECT_TRUE(out.contains("/clip.mp3: OK - Overwritten")) << qPrintable(out);
    EXPECT_EQ(testenv::Probe(final).value("codec_name"), "mp3");
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(final).constData(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0660u);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_uid, ::geteuid());
    EXPECT_EQ(ReadAll(hardLink), "the earlier file");
}

} // namespace
