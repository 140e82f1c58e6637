// The preview: ffplay's parameters for a percentage start, the settings'
// range, the whole file and a volume, run through the console runner with a
// fake ffplay that records its arguments (no window is ever opened), and
// ClosePreview ending a preview that is still playing.
#include "convert/preview.h"
#include "convert_testutil.h"

#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace varnello;
using namespace convtest;

// Each argument in the fake ffplay's record ends in a NUL byte, so splitting on NUL leaves an
// empty last piece, which removeLast drops. For example, "a\0b\0" gives {"a","b"}. A file that
// cannot be opened gives an empty list, so the comparison fails instead of the test crashing.
QStringList Recorded(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QByteArray& a : f.readAll().split('\0'))
        out << QString::fromUtf8(a);
    out.removeLast();
    return out;
}

// One row of the table. fromPercent and percent go to SetPreviewStart, setup changes the encoder
// settings before playing, and params is the exact ffplay parameter string expected, double blanks
// included.
struct PreviewCase {
    const char* name;
    bool fromPercent;
    int percent;
    std::function<void(TEncoderSettings&)> setup;
    QString params; // ParamsFFplay
};

TEST(ConvertPreview, PlaysWithTheRightParameters)
{
    // Every expected string ends with this suffix, and the window title names only the file's base
    // name.
    const QString title = " -sn -window_title \"Varnello - clip.avi - Press Q to exit!\"";
    // The analyzer below reports 600 s. 50% gives -ss 0300.000 with no -t, and 150% is out of
    // range, so it plays the whole file with -t 0600.000. The range 1:30 to 2:00 gives -ss
    // 0090.000 and -t 0030.000 (120 minus 90). A volume of 150 becomes volume=1.50.
    const PreviewCase cases[] = {
        {"start from 50%", true, 50, [](TEncoderSettings&) {}, " -i \"/v/clip.avi\" -ss 0300.000 " + title},
        {"percentage out of range counts as 0", true, 150, [](TEncoderSettings&) {},
         " -i \"/v/clip.avi\"  -t 0600.000" + title},
        {"settings range", false, 50,
         [](TEncoderSettings& s) {
             // The expected -ss 0090.000 shows these values mean 1 min 30 s, and the end below
             // means 2 min.
             SetOffset(s.TimeStart, 0, 1, 30, 0);
             SetOffset(s.TimeEnd, 0, 2, 0, 0);
         },
         " -i \"/v/clip.avi\" -ss 0090.000  -t 0030.000" + title},
        {"whole file", false, 0, [](TEncoderSettings&) {}, " -i \"/v/clip.avi\"  -t 0600.000" + title},
        {"volume", false, 0, [](TEncoderSettings& s) { s.SetVolume(150); },
         " -i \"/v/clip.avi\"  -t 0600.000 -af volume=1.50 " + title},
    };
    // Each case gets a fresh temp dir and context, so neither the record file nor any preview
    // state carries over from the case before.
    for (const PreviewCase& c : cases) {
        testenv::TempDir tmp;
        const QString record = tmp.file("args");
        TAppContext ctx;
        UseSystemTools(ctx);
        // The script's name holds a blank, so the runner must start the path as one program. The
        // fake prints "playing" and writes each argument it got as a NUL-terminated record.
        ctx.AppParams.ffplay = testenv::WriteScript(
            tmp, "ff play",
            "#!/bin/sh\necho playing\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + record.toUtf8() + "'\n");
        TEncoderSettings s = Defaults().Encoder;
        c.setup(s);
        // The start choice is read from ctx, so it has to be set before actPlayExecute runs.
        SetPreviewStart(ctx, c.fromPercent, c.percent);
        TListRowInfo row;
        row.RowIndex = 0;
        row.FullFileName = "/v/clip.avi";
        // This stands in for probing the file: Duration is in milliseconds (600000) and Seconds is
        // 600.
        const TFileAnalyzer analyze = [](TVideoFileInfo& info, const QString&) {
            info.Duration = 600000;
            info.Seconds = 600;
        };
        // Started must be true before anything else means something; the error text is printed to
        // help explain a failure.
        const TConsoleRunResult r = actPlayExecute(ctx, s, &row, analyze);
        ASSERT_TRUE(r.Started) << c.name << r.ErrorText.toStdString();
        EXPECT_EQ(r.ExitCode, 0u);
        EXPECT_EQ(ctx.CurrentEncodingParams.ParamsFFplay, c.params) << c.name;
        // The built string and the arguments the fake actually received must agree when split the
        // same way, so the runner passes exactly what ParamsFFplay says.
        EXPECT_EQ(Recorded(record), SplitCommandLine(c.params)) << c.name;
        // The fake's stdout line has to reach ctx.EncoderOutput.
        EXPECT_TRUE(ctx.EncoderOutput.contains("playing")) << c.name;
    }
}

// A preview from a percentage right after another file's preview plays the
// new file from its own middle to its own end.
TEST(ConvertPreview, PercentStartTakesTheSelectedFilesLength)
{
    testenv::TempDir tmp;
    TAppContext ctx;
    UseSystemTools(ctx);
    ctx.AppParams.ffplay = testenv::WriteScript(tmp, "ffplay", "#!/bin/sh\nexit 0\n");
    const TEncoderSettings s = Defaults().Encoder;
    // The order matters: a short file, then a long one from 50%, then the short one again from a
    // percentage.
    const struct {
        QString file;
        int seconds;
        bool fromPercent;
        int percent;
        QString params;
    } steps[] = {
        {"/v/short.avi", 5, false, 0, " -i \"/v/short.avi\"  -t 0005.000"},
        {"/v/long.avi", 60, true, 50, " -i \"/v/long.avi\" -ss 0030.000 "},
        {"/v/short.avi", 5, true, 0, " -i \"/v/short.avi\"  -t 0005.000"},
    };
    // The same ctx is reused on purpose, so a length left over from the last file would show. Step
    // 2 must give -ss 0030.000 (half of 60 s, not of 5 s), and step 3 at 0% must give the whole 5
    // s.
    for (const auto& step : steps) {
        SetPreviewStart(ctx, step.fromPercent, step.percent);
        TListRowInfo row;
        row.RowIndex = 0;
        row.FullFileName = step.file;
        const int seconds = step.seconds;
        actPlayExecute(ctx, s, &row, [seconds](TVideoFileInfo& info, const QString&) {
            // Duration is in milliseconds: 5 s gives 5000.0.
            info.Duration = seconds * 1000.0;
            info.Seconds = seconds;
        });
        // The test uses startsWith because the window-title suffix follows these parameters.
        EXPECT_TRUE(ctx.CurrentEncodingParams.ParamsFFplay.startsWith(step.params))
            << ctx.CurrentEncodingParams.ParamsFFplay.toStdString();
    }
}

// The user hears why nothing played: no ffplay (named, with where it was
// looked for), or an ffplay that gave up at once: one sentence first, then
// ffplay's own last lines (ALSA's without a sound device).
TEST(ConvertPreview, FailuresAreExplained)
{
    testenv::TempDir tmp;
    TListRowInfo row;
    row.RowIndex = 0;
    row.FullFileName = "/v/clip.avi";
    const TFileAnalyzer analyze = [](TVideoFileInfo& info, const QString&) { info.Seconds = 5; };
    const TEncoderSettings s = Defaults().Encoder;
    const struct {
        const char* name;
        QByteArray script; // empty: no ffplay at all
        QString expected;  // start of the text; empty: nothing to say
    } cases[] = {
        {"missing", "", "Cannot play: ffplay was not found (looked for \""},
        {"damaged file", "#!/bin/sh\necho 'Input #0'\necho '/v/clip.avi: Invalid data found when processing input'\nexit 1\n",
         "The preview could not play: there is no sound device to play on, or the file cannot be played (ffplay "
         "ended with exit code 1).\n\nInput #0\n/v/clip.avi: Invalid data found"},
        {"no sound device",
         "#!/bin/sh\necho 'ALSA lib confmisc.c:855:(parse_card) cannot find card 0' >&2\n"
         "echo 'ALSA lib pcm.c:2664:(snd_pcm_open_noupdate) Unknown PCM default' >&2\n"
         "echo 'SDL_OpenAudio (2 channels, 44100 Hz): ALSA: Couldn'\\''t open audio device: No such file or directory' >&2\n"
         "echo 'No more combinations to try, audio open failed' >&2\nexit 1\n",
         "The preview could not play: there is no sound device to play on, or the file cannot be played (ffplay "
         "ended with exit code 1).\n\nALSA lib confmisc.c:855:(parse_card) cannot find card 0\n"
         "ALSA lib pcm.c:2664:(snd_pcm_open_noupdate) Unknown PCM default\n"
         "SDL_OpenAudio (2 channels, 44100 Hz): ALSA: Couldn't open audio device: No such file or directory\n"
         "No more combinations to try, audio open failed"},
        {"played", "#!/bin/sh\necho playing\nexit 0\n", ""},
    };
    // Each case starts from a fresh context. ToolsDir points at a path holding no ffplay, and PATH
    // points at an empty directory, so the "missing" case cannot find a system ffplay.
    for (const auto& c : cases) {
        TAppContext ctx;
        UseSystemTools(ctx);
        ctx.AppParams.ToolsDir = tmp.file("tools");
        const testenv::EnvGuard path("PATH", QFile::encodeName(tmp.mkdir("empty")));
        // An empty script leaves the ffplay path empty, which makes the code search for ffplay.
        ctx.AppParams.ffplay = c.script.isEmpty() ? QString() : testenv::WriteScript(tmp, "ffplay", c.script);
        SetPreviewStart(ctx, false);
        const TConsoleRunResult r = actPlayExecute(ctx, s, &row, analyze);
        // PreviewOutcomeText turns the run result into the sentence the user sees: empty after a
        // good play, otherwise a sentence followed by ffplay's last lines.
        const QString text = PreviewOutcomeText(ctx, r);
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(text.isEmpty()) << c.name << ": " << text.toStdString();
        } else {
            EXPECT_TRUE(text.startsWith(c.expected)) << c.name << ": " << text.toStdString();
        }
        // The "not found" message must name the place searched under ToolsDir, which is
        // FFmpeg64/ffplay.
        if (c.script.isEmpty()) {
            EXPECT_TRUE(text.contains(tmp.file("tools") + "/FFmpeg64/ffplay")) << text.toStdString();
        }
    }
}

// With a null row, nothing starts and the analyzer is never called. ClosePreview with no child
// must simply return.
TEST(ConvertPreview, NoRowPlaysNothing)
{
    TAppContext ctx;
    UseSystemTools(ctx);
    TEncoderSettings s = Defaults().Encoder;
    bool analysed = false;
    const TConsoleRunResult r =
        actPlayExecute(ctx, s, nullptr, [&](TVideoFileInfo&, const QString&) { analysed = true; });
    EXPECT_FALSE(r.Started);
    EXPECT_FALSE(analysed);
    ClosePreview(ctx); // no child: nothing to do
}

// After splitting, argument 0 is "-i" and argument 1 must be the name exactly, even with quotes,
// $, backticks, a newline or a leading dash. The last argument is the title with only the base
// name, for example "Varnello - -x ü.avi - Press Q to exit!".
TEST(ConvertPreview, AwkwardNamesReachFfplayIntact)
{
    for (const QString& name : {QString("/v/a \"b\" $c `d`\ne.avi"), QString("/v/-x \u00fc.avi")}) {
        TEncodingParams ep;
        ep.fIn = name;
        const QStringList args = SplitCommandLine(GetFFplayParamsStr(ep, 100));
        EXPECT_EQ(args.value(1), name);
        EXPECT_EQ(args.last(), "Varnello - " + name.mid(name.lastIndexOf('/') + 1) + " - Press Q to exit!");
    }
}

// Stops the preview as soon as it shows its first line.
class StopOnFirstLine : public IConsoleLineHandler {
public:
    // The handler keeps a reference to ctx, so the context must outlive it.
    explicit StopOnFirstLine(TAppContext& ctx) : ctx_(ctx) {}
    // This is called for each output line. stopped_ makes sure only the first line closes the
    // preview, even if more lines arrive while it is stopping.
    void conev(quint32, const QString&) override
    {
        if (!stopped_) {
            stopped_ = true;
            ClosePreview(ctx_);
        }
    }

private:
    TAppContext& ctx_;
    bool stopped_ = false;
};

// The fake uses exec, so sleep replaces the shell and is the very child that gets killed. A run
// under 10 s shows it never waited the 30 s. An exit code of 128+9 follows the shell's convention
// for a process ended by signal 9, and the child must no longer be running.
TEST(ConvertPreview, ClosePreviewEndsAPlayingPreview)
{
    testenv::TempDir tmp;
    TAppContext ctx;
    UseSystemTools(ctx);
    ctx.AppParams.ffplay = testenv::WriteScript(tmp, "ffplay", "#!/bin/sh\necho playing\nexec sleep 30\n");
    StopOnFirstLine handler(ctx);
    ctx.Process.LineHandler = &handler;
    TListRowInfo row;
    row.RowIndex = 0;
    row.FullFileName = "/v/clip.avi";
    QElapsedTimer timer;
    timer.start();
    const TConsoleRunResult r = actPlayExecute(ctx, Defaults().Encoder, &row, {});
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_TRUE(r.Started);
    EXPECT_EQ(r.ExitCode, 128u + 9u);
    EXPECT_FALSE(ctx.Process.CurrentChild.IsRunning());
}

} // namespace
