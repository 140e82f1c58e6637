// Script export and the command-line display: the exact batch layout, the sh
// form with every argument quoted (checked by running it: a fake ffmpeg
// records the arguments it gets, and a real ffmpeg converts a generated AVI),
// and awkward file names in both forms.
#include "convert/script.h"
#include "convert_testutil.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using namespace varnello;
using namespace convtest;

// Both the bat and sh file headers end with these 93 slashes, after a "//////// file N " prefix.
const QString kRule = QString(93, '/');

// A file that cannot be opened gives an empty QByteArray, so the comparisons fail instead of
// throwing.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds a script in the order the layouts below expect: header, ffmpeg path, then a header and a
// command for each file, then the end. Rows 1 and 3 show that a header carries the number it is
// given, not a running count.
TBatchScript TwoFiles(const QString& ffmpeg, const QString& p1, const QString& p3)
{
    TBatchScript script;
    script.AddHeader();
    script.AddFFmpegPath(ffmpeg);
    script.AddFileHeader(1);
    script.AddFileCommand(p1);
    script.AddFileHeader(3); // row 2 was skipped
    script.AddFileCommand(p3);
    script.AddEnd();
    return script;
}

TEST(ConvertScript, BatchLayoutIsExact)
{
    testenv::TempDir tmp;
    const TBatchScript script = TwoFiles("/usr/bin/ffmpeg", "-y  -i \"/v/a.avi\" -vn -sn  \"/v/a.wav\"",
                                         "-y  -i \"/v/c.avi\" -vn -sn  \"/v/c.wav\"");
    // Each command line is %ffmpeg% followed by the parameters unchanged, and a blank line comes
    // before the final pause.
    const QStringList want = {"@echo off",
                              "chcp 65001",
                              "rem UTF-8 encoding",
                              "",
                              "set ffmpeg=\"/usr/bin/ffmpeg\"",
                              "rem //////// file 1 " + kRule,
                              "%ffmpeg% -y  -i \"/v/a.avi\" -vn -sn  \"/v/a.wav\"",
                              "rem //////// file 3 " + kRule,
                              "%ffmpeg% -y  -i \"/v/c.avi\" -vn -sn  \"/v/c.wav\"",
                              "",
                              "pause"};
    EXPECT_EQ(script.Lines(sfBat), want);
    // The upper-case .BAT extension still gives the batch form. Writing old content first checks
    // that Save replaces an existing file instead of adding to it.
    const QString file = tmp.file("out.BAT");
    tmp.write("out.BAT", "old content that is replaced");
    ASSERT_TRUE(script.Save(file));
    // Every line, the last one too, ends in CRLF.
    EXPECT_EQ(ReadAll(file), (want.join("\r\n") + "\r\n").toUtf8());

    // On a full disk the save fails and says why; the old script stays.
    testenv::SmallDisk disk(tmp.file("disk"), 64 * 1024);
    if (!disk.ok())
        GTEST_SKIP() << qPrintable(disk.why());
    const QString full = tmp.write("disk/out.bat", "old script");
    // Fill must use up some space, or the failed save below would prove nothing.
    ASSERT_GT(disk.Fill(), 0);
    QString error;
    // Save returns false and passes on the system's own reason, and the old script must be left
    // whole. So a failed write must not have emptied the file first.
    EXPECT_FALSE(script.Save(full, &error));
    EXPECT_TRUE(error.contains("No space left on device")) << qPrintable(error);
    EXPECT_EQ(ReadAll(full), "old script");
}

TEST(ConvertScript, ShLayout)
{
    const TBatchScript script = TwoFiles("/opt/ff mpeg", "-y  -i \"/v/a.avi\" -vn -sn  \"/v/a.wav\"",
                                         "-y  -i \"/v/c.avi\" -vn -sn  \"/v/c.wav\"");
    const QStringList lines = script.Lines(sfSh);
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], "#!/bin/sh");
    EXPECT_EQ(lines[3], "ffmpeg='/opt/ff mpeg'");
    EXPECT_EQ(lines[4], "# //////// file 1 " + kRule);
    EXPECT_EQ(lines[5], "\"$ffmpeg\" '-y' '-i' '/v/a.avi' '-vn' '-sn' '/v/a.wav'");
    EXPECT_EQ(lines[6], "# //////// file 3 " + kRule);
    EXPECT_EQ(lines[8], "");
    EXPECT_FALSE(script.Content(sfSh).contains('\r'));
    EXPECT_EQ(ScriptFormForFile("/x/run.SH"), sfSh);
    EXPECT_EQ(ScriptFormForFile("/x/run.bat"), sfBat);
    EXPECT_EQ(ScriptFormForFile("/x/run"), sfBat);
}

// Awkward names: the sh form hands each one to ffmpeg exactly (and runs
// nothing); the bat form writes the usual batch line or refuses the name.
TEST(ConvertScript, AwkwardNamesInBothForms)
{
    // batOk says whether the bat form accepts the name. The sh form must accept every name.
    struct C {
        const char* name;
        QString file;
        bool batOk;
    };
    // Only the double quote and the newline are refused in bat. Each name is also checked in sh by
    // running the script.
    const C cases[] = {
        {"blank", "/v/with blank.avi", true},
        {"quote", "/v/say \"hi\" & echo no.avi", false},
        {"single quote", "/v/it's.avi", true},
        {"dollar", "/v/$(touch PWNED) $HOME.avi", true},
        {"backtick", "/v/`touch PWNED2`.avi", true},
        {"newline", "/v/new\ntouch PWNED3.avi", false},
        {"leading dash", "-v/-rf.avi", true},
        {"percent", "/v/100%PATH%.avi", true},
        {"non-ASCII", "/v/\u00fcml\u00e4ut \u65e5\u672c.avi", true},
        {"backslash", "/v/a\\b\\", true},
    };
    for (const C& c : cases) {
        testenv::TempDir tmp;
        TAppContext ctx;
        UseSystemTools(ctx);
        TEncoderSettings s = Defaults().Encoder;
        // ep refers to the context's own parameters. GetEncodingParams fills Params_OnePass from
        // fIn and fOut.
        TEncodingParams& ep = ctx.CurrentEncodingParams;
        ep.fIn = c.file;
        ep.fOut = "/out/" + c.file + ".mp3";
        GetEncodingParams(ctx, s, ep, false, nullptr);

        // sh: a fake ffmpeg records its arguments, one per NUL-terminated record.
        const QString record = tmp.file("args");
        // The fake's name holds a single quote, so the script's ffmpeg variable must quote it
        // correctly. The fake appends with >>, so both commands' arguments build up in one record.
        const QString fake = testenv::WriteScript(tmp, "ff'mpeg",
                                                  "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done >> " +
                                                      ShellQuote(record).toUtf8() + "\n");
        // The same command is used twice, so the record must hold the expected arguments twice.
        TBatchScript script = TwoFiles(fake, ep.Params_OnePass, ep.Params_OnePass);
        const QString sh = tmp.file("run.sh");
        ASSERT_TRUE(script.Save(sh)) << c.name;
        // Saving a .sh file must also make it executable.
        EXPECT_TRUE(QFileInfo(sh).isExecutable()) << c.name;
        QProcess p;
        p.setWorkingDirectory(tmp.path());
        // stdin comes from the null device so the script cannot wait for input.
        p.setStandardInputFile(QProcess::nullDevice());
        p.start("/bin/sh", {sh});
        ASSERT_TRUE(p.waitForFinished(30000)) << c.name;
        EXPECT_EQ(p.exitCode(), 0) << c.name << p.readAllStandardError().toStdString();
        QStringList got;
        // The record is split on NUL as in the preview test: the empty last piece is dropped.
        for (const QByteArray& a : ReadAll(record).split('\0'))
            got << QString::fromUtf8(a);
        got.removeLast();
        const QStringList want = SplitCommandLine(ep.Params_OnePass);
        EXPECT_EQ(got, want + want) << c.name;
        // The whole name has to reach ffmpeg as one argument.
        EXPECT_TRUE(want.contains(c.file)) << c.name;
        // The work directory is tmp, so these files would appear there if the shell ran a
        // substitution or the newline cut the command in two.
        for (const char* canary : {"PWNED", "PWNED2", "PWNED3"})
            EXPECT_FALSE(QFileInfo::exists(tmp.file(canary))) << c.name;

        // bat: the usual batch line ("%" doubled for cmd), or no file at all.
        const QString bat = tmp.file("run.bat");
        QString error;
        EXPECT_EQ(script.Save(bat, &error), c.batOk) << c.name;
        if (c.batOk) {
            const QStringList lines = script.Lines(sfBat);
            EXPECT_EQ(lines[6], "%ffmpeg% " + QString(ep.Params_OnePass).replace("%", "%%")) << c.name;
            const QByteArray bytes = ReadAll(bat);
            // The file must not start with the UTF-8 byte order mark.
            EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
            // Equal counts of CRLF and LF show every line ends in CRLF and there is no bare LF
            // anywhere.
            EXPECT_EQ(bytes.count("\r\n"), lines.size()) << c.name;
            EXPECT_EQ(bytes.count('\n'), lines.size()) << c.name;
            EXPECT_EQ(QString::fromUtf8(bytes), lines.join("\r\n") + "\r\n");
        } else {
            // A refused name leaves no bat file behind, and the error must point to the .sh form.
            EXPECT_FALSE(QFileInfo::exists(bat)) << c.name;
            EXPECT_TRUE(error.contains(".sh")) << c.name;
        }
    }
}

// The input name starts with a dash and holds a quote and $. The output name holds double quotes
// and backticks. The saved sh script must run a real ffmpeg on them, and ffprobe must see mp3 in
// the result.
TEST(ConvertScript, ShScriptConvertsARealFile)
{
    const QString avi = testenv::SharedMedia("avi_mp3");
    ASSERT_FALSE(avi.isEmpty());
    testenv::TempDir tmp;
    const QString in = tmp.file("-in 'put' $x.avi");
    ASSERT_TRUE(QFile::copy(avi, in));
    TAppContext ctx;
    UseSystemTools(ctx);
    TEncoderSettings s = Defaults().Encoder;
    s.BitrateMode = TBitrateMode(2);
    TEncodingParams& ep = ctx.CurrentEncodingParams;
    ep.fIn = in;
    ep.fOut = tmp.file("out \"put\" `x`.mp3");
    GetEncodingParams(ctx, s, ep, false, nullptr);
    // The conversion needs a real ffmpeg, so the test stops here if the path from
    // GetEncodingParams is not executable.
    ASSERT_TRUE(QFileInfo(ep.ffmpeg).isExecutable());

    TBatchScript script;
    script.AddHeader();
    script.AddFFmpegPath(ep.ffmpeg);
    script.AddFileHeader(1);
    script.AddFileCommand(ep.Params_OnePass);
    script.AddEnd();
    const QString sh = tmp.file("convert.sh");
    ASSERT_TRUE(script.Save(sh));
    QProcess p;
    p.setWorkingDirectory(tmp.path());
    p.setStandardInputFile(QProcess::nullDevice());
    p.start("/bin/sh", {sh});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(Probe(ep.fOut).value("codec_name"), "mp3");
}

// Default encoder settings with BitrateMode 2. Every test below builds its expected lines from
// this.
struct DisplayFixture {
    TAppContext ctx;
    TEncoderSettings s = Defaults().Encoder;
    DisplayFixture()
    {
        UseSystemTools(ctx);
        s.BitrateMode = TBitrateMode(2);
    }
};

// With no row, the line shows the '<input_file>' placeholder and an output named output_file with
// the format's extension.
TEST(ConvertCmdLineDisplay, WithoutARow)
{
    DisplayFixture f;
    const QString line = CmdLineDisplayText(f.ctx, f.s, nullptr, {}, 0);
    EXPECT_EQ(line, ShellQuote(f.ctx.AppParams.ffmpeg) +
                        " '-y' '-i' '<input_file>' '-vn' '-sn' '-c:a' 'libmp3lame' '-q:a' '2' '-map' '0:a:0' '-map_metadata' '0' '-map_metadata' '0:s:a:0' '-metadata' 'DURATION=' '-metadata:s:a' 'DURATION=' '-metadata' 'creation_time=' '-metadata' 'handler_name=' '-metadata' 'vendor_id=' 'output_file.mp3'");
}

// The output format and the analyzed stream's codec decide the options and the extension. Extract
// copies aac to .m4a and opus to .opus. An unknown codec gets no -c:a and .WAV. Format 1 gives
// .wav with no codec option. Runs of blanks and a literal "<output_file>" in a name are kept.
TEST(ConvertCmdLineDisplay, SelectedRows)
{
    struct C {
        const char* name;
        int format;
        const char* codec;
        QString file;
        QString tail; // what follows the quoted ffmpeg path
    };
    const C cases[] = {
        {"mp3 preset", 0, "mp3", "/videos/clip.avi",
         " '-y' '-i' '/videos/clip.avi' '-vn' '-sn' '-c:a' 'libmp3lame' '-q:a' '2' '-map' '0:a:0' '-map_metadata' '0' '-map_metadata' '0:s:a:0' '-metadata' 'DURATION=' '-metadata:s:a' 'DURATION=' '-metadata' 'creation_time=' '-metadata' 'handler_name=' '-metadata' 'vendor_id=' 'output_file.mp3'"},
        {"extract aac", 2, "aac", "/videos/clip.mp4", " '-y' '-i' '/videos/clip.mp4' '-vn' '-sn' '-c:a' 'copy' '-map' '0:a:0' '-map_metadata' '0' '-map_metadata' '0:s:a:0' '-metadata' 'DURATION=' '-metadata:s:a' 'DURATION=' '-metadata' 'creation_time=' '-metadata' 'handler_name=' '-metadata' 'vendor_id=' 'output_file.m4a'"},
        {"extract unknown codec", 2, "weird", "/videos/clip.mkv",
         " '-y' '-i' '/videos/clip.mkv' '-vn' '-sn' '-map' '0:a:0' '-map_metadata' '0' '-map_metadata' '0:s:a:0' '-metadata' 'DURATION=' '-metadata:s:a' 'DURATION=' '-metadata' 'creation_time=' '-metadata' 'handler_name=' '-metadata' 'vendor_id=' 'output_file.WAV'"},
        {"flac", 3, "mp3", "/videos/clip.avi",
         " '-y' '-i' '/videos/clip.avi' '-vn' '-sn' '-c:a' 'flac' '-compression_level' '5' '-map' '0:a:0' '-map_metadata' '0' '-map_metadata' '0:s:a:0' '-metadata' 'DURATION=' '-metadata:s:a' 'DURATION=' '-metadata' 'creation_time=' '-metadata' 'handler_name=' '-metadata' 'vendor_id=' 'output_file.flac'"},
        {"opus", 4, "mp3", "/videos/clip.avi",
         " '-y' '-i' '/videos/clip.avi' '-vn' '-sn' '-c:a' 'libopus' '-b:a' '128k' '-vbr' 'on' '-ar' '48000' '-map' '0:a:0' '-map_metadata' '0' '-map_metadata' '0:s:a:0' '-metadata' 'DURATION=' '-metadata:s:a' 'DURATION=' '-metadata' 'creation_time=' '-metadata' 'handler_name=' '-metadata' 'vendor_id=' 'output_file.opus'"},
        {"aac", 5, "mp3", "/videos/clip.avi",
         " '-y' '-i' '/videos/clip.avi' '-vn' '-sn' '-c:a' 'aac' '-b:a' '192k' '-map' '0:a:0' '-map_metadata' '0' '-map_metadata' '0:s:a:0' '-metadata' 'DURATION=' '-metadata:s:a' 'DURATION=' '-metadata' 'creation_time=' '-metadata' 'handler_name=' '-metadata' 'vendor_id=' 'output_file.m4a'"},
        {"vorbis", 6, "mp3", "/videos/clip.avi",
         " '-y' '-i' '/videos/clip.avi' '-vn' '-sn' '-c:a' 'libvorbis' '-q:a' '5' '-map' '0:a:0' '-map_metadata' '0' '-map_metadata' '0:s:a:0' '-metadata' 'DURATION=' '-metadata:s:a' 'DURATION=' '-metadata' 'creation_time=' '-metadata' 'handler_name=' '-metadata' 'vendor_id=' 'output_file.ogg'"},
        {"extract opus", 2, "opus", "/videos/clip.webm",
         " '-y' '-i' '/videos/clip.webm' '-vn' '-sn' '-c:a' 'copy' '-map' '0:a:0' '-map_metadata' '0' '-map_metadata' '0:s:a:0' '-metadata' 'DURATION=' '-metadata:s:a' 'DURATION=' '-metadata' 'creation_time=' '-metadata' 'handler_name=' '-metadata' 'vendor_id=' 'output_file.opus'"},
        {"names keep their blanks", 1, "mp3", "/v/a   b <output_file>.avi",
         " '-y' '-i' '/v/a   b <output_file>.avi' '-vn' '-sn' '-map' '0:a:0' '-map_metadata' '0' '-map_metadata' '0:s:a:0' '-metadata' 'DURATION=' '-metadata:s:a' 'DURATION=' '-metadata' 'creation_time=' '-metadata' 'handler_name=' '-metadata' 'vendor_id=' 'output_file.wav'"},
    };
    for (const C& c : cases) {
        DisplayFixture f;
        f.s.OutputFormat = TOutputFormat(c.format);
        TListRowInfo row;
        row.RowIndex = 0;
        row.FullFileName = c.file;
        QString analysed;
        // The analyzer records the name it is given, which shows it is handed the row's full path.
        // It adds one stream with the case's codec.
        const TFileAnalyzer analyze = [&](TVideoFileInfo& info, const QString& name) {
            analysed = name;
            AddStream(info, c.codec, 128, 1);
        };
        EXPECT_EQ(CmdLineDisplayText(f.ctx, f.s, &row, analyze, 0), ShellQuote(f.ctx.AppParams.ffmpeg) + c.tail)
            << c.name;
        EXPECT_EQ(analysed, c.file);
    }
}

// "All audio tracks": a line for each audio stream of the row's file, each
// mapping its own stream (a file with one stream shows its one line).
TEST(ConvertCmdLineDisplay, AllAudioTracksShowALinePerStream)
{
    // With two streams there are two lines joined by a newline. Each maps 0:1 or 0:2, the last
    // AddStream argument. Each has " - N" added to the output name and an extension for its codec
    // (aac gives m4a, ac3 gives ac3). With one stream it falls back to the usual 0:a:0 line with
    // no suffix.
    DisplayFixture f;
    f.s.OutputFormat = TOutputFormat::Extract;
    f.s.AllAudioTracks = true;
    TListRowInfo row;
    row.RowIndex = 0;
    row.FullFileName = "/videos/film.mkv";
    const QString tool = ShellQuote(f.ctx.AppParams.ffmpeg);
    const QString two = CmdLineDisplayText(f.ctx, f.s, &row, [](TVideoFileInfo& info, const QString&) {
        AddStream(info, "aac", 128, 1);
        AddStream(info, "ac3", 384, 2);
    }, 0);
    EXPECT_EQ(two, tool + " '-y' '-i' '/videos/film.mkv' '-vn' '-sn' '-c:a' 'copy' '-map' '0:1' '-map_metadata' '0' '-map_metadata' '0:s:1' '-metadata' 'DURATION=' '-metadata:s:a' 'DURATION=' '-metadata' 'creation_time=' '-metadata' 'handler_name=' '-metadata' 'vendor_id=' 'output_file - 1.m4a'\n" +
                       tool + " '-y' '-i' '/videos/film.mkv' '-vn' '-sn' '-c:a' 'copy' '-map' '0:2' '-map_metadata' '0' '-map_metadata' '0:s:2' '-metadata' 'DURATION=' '-metadata:s:a' 'DURATION=' '-metadata' 'creation_time=' '-metadata' 'handler_name=' '-metadata' 'vendor_id=' 'output_file - 2.ac3'");
    const QString one = CmdLineDisplayText(f.ctx, f.s, &row, [](TVideoFileInfo& info, const QString&) {
        AddStream(info, "aac", 128, 1);
    }, 0);
    EXPECT_EQ(one, tool + " '-y' '-i' '/videos/film.mkv' '-vn' '-sn' '-c:a' 'copy' '-map' '0:a:0' '-map_metadata' '0' '-map_metadata' '0:s:a:0' '-metadata' 'DURATION=' '-metadata:s:a' 'DURATION=' '-metadata' 'creation_time=' '-metadata' 'handler_name=' '-metadata' 'vendor_id=' 'output_file.m4a'");
}

// The shown line pasted into sh gives ffmpeg exactly the arguments the
// conversion passes, whatever the name holds: nothing expands, nothing runs.
TEST(ConvertCmdLineDisplay, PastedIntoAShellNothingExpands)
{
    // Two of the names would create the marker file if the shell ran their backticks or $().
    testenv::TempDir tmp;
    const QString marker = tmp.file("ran");
    const QString names[] = {
        "/v/$HOME and ${PATH}.avi",
        "/v/`touch " + marker + "`.avi",
        "/v/$(touch " + marker + ").avi",
        "/v/it's \"quoted\" \\ here.avi",
        "/v/line\nbreak;|&<>*?.avi",
        "/v/-leading dash ünï.avi",
    };
    for (const QString& name : names) {
        SCOPED_TRACE(qPrintable(name));
        DisplayFixture f;
        TListRowInfo row;
        row.RowIndex = 0;
        row.FullFileName = name;
        const QString line = CmdLineDisplayText(f.ctx, f.s, &row, [](TVideoFileInfo& info, const QString&) {
            AddStream(info, "mp3", 128, 1);
        }, 0);
        // The tool is replaced by printf, which prints each argument on a line of its own.
        const QString tool = ShellQuote(f.ctx.AppParams.ffmpeg);
        ASSERT_TRUE(line.startsWith(tool));
        QProcess sh;
        // printf takes the place of the tool and prints each argument NUL-terminated. got[0] is
        // -y, got[1] is -i and got[2] is the input name.
        sh.start("/bin/sh", {"-c", "printf '%s\\0'" + line.mid(tool.size())});
        ASSERT_TRUE(sh.waitForFinished(10000));
        const QList<QByteArray> got = sh.readAllStandardOutput().split('\0');
        // At least three pieces are needed before got[2] can be read.
        ASSERT_GE(got.size(), 3);
        EXPECT_EQ(QString::fromUtf8(got[2]), name);
        EXPECT_FALSE(QFileInfo::exists(marker));
    }
}

// Outside double quotes, three blanks become one: four blanks give two (one for the three, plus
// the one left over), and two blanks stay. Inside quotes nothing changes, an escaped \" included.
TEST(ConvertCmdLineDisplay, TripleBlanksOutsideQuotes)
{
    EXPECT_EQ(CollapseTripleBlanks("a   b    c  d"), "a b  c  d");
    EXPECT_EQ(CollapseTripleBlanks("x   \"a   \\\"   b\"   y"), "x \"a   \\\"   b\" y");
}

} // namespace
