// What the built program leaves in the output folder: a file appears under its
// name only when its conversion succeeded (never through a link standing
// there, never cut short by a failure, an abort or a kill), leftovers of a
// killed run go the next time, and a tool that prints without end neither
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

#include <csignal>
#include <functional>
#include <iostream>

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
    QString program, outDir, err, out;

    void SetUp() override
    {
        if (testenv::ToolOnPath("ffmpeg").isEmpty())
            GTEST_SKIP() << "ffmpeg not on PATH";
        const QString prog = tmp.mkdir("prog");
        program = prog + "/varnello";
        ASSERT_TRUE(QFile::copy(VARNELLO_BINARY_DIR "/varnello", program));
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
        QDir().mkpath(prog + "/lang");
        QFile::copy(VARNELLO_SOURCE_DIR "/lang/English.ini", prog + "/lang/English.ini");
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

    // Waits until the stand-in has written into its temporary file.
    bool WaitForTemporaryFile() const
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000) {
            for (const QString& name : Temporaries())
                if (QFileInfo(outDir + "/" + name).size() > 0)
                    return true;
            QThread::msleep(20);
        }
        return false;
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
            ASSERT_TRUE(WaitForTemporaryFile());
            if (c.how == Case::Aborted) {
                ::kill(pid_t(p->processId()), SIGINT);
            } else {
                // The program and its ffmpeg, which leads a group of its own.
                const QByteArray children = ReadAll(QString("/proc/%1/task/%1/children").arg(p->processId()));
                ::kill(pid_t(p->processId()), SIGKILL);
                for (const QByteArray& id : children.simplified().split(' '))
                    if (id.toInt() > 0)
                        ::kill(-id.toInt(), SIGKILL);
            }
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
            const timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
            ASSERT_EQ(::utimes(QFile::encodeName(outDir + "/" + left[0]).constData(), old), 0);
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
        ASSERT_TRUE(WaitForTemporaryFile());
        QThread::msleep(1000);
        ::kill(pid_t(p->processId()), SIGINT);
        EXPECT_EQ(Finish(p), 2) << qPrintable(err.left(2000));
        EXPECT_LT(err.size(), 4 * 1024 * 1024);
        EXPECT_TRUE(Temporaries().isEmpty());
    }
}

} // namespace
