// Script export through the batch: the same loop writes the ffmpeg lines
// instead of running them; the sh form, run, converts the same files, names
// with awkward characters included. Also the metadata modes of real outputs.
#include "batch_testkit.h"

#include "media/tags.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

using namespace varnello;
using namespace batchkit;

namespace {

class BatchScript : public BatchFixture {
protected:
    TBatchResult Export(const QString& file)
    {
        return driver->ExportScript({settings.Encoder, settings.Output, settings.Tags, fields}, file);
    }
};

TEST_F(BatchScript, ShScriptConvertsTheSameFiles)
{
    const QStringList names = {"blank name.avi", "quote\"d.avi",     "dollar$HOME.avi", "back`tick`.avi",
                               "-leading.avi",   "Zürich ärger.avi", "single'quote.avi"};
    for (const QString& n : names)
        Add(Copy("avi_mp3", n));
    Add(Copy("avi_mp3", "unchecked.avi"), false);
    tmp.write("blank name.mp3", "exists"); // renamed in the script too

    const QString script = tmp.file("convert.sh");
    const TBatchResult r = Export(script);
    ASSERT_TRUE(r.ScriptSaved);
    EXPECT_EQ(r.End, beCompleted);
    // Nothing converted, no status changed, no progress window.
    EXPECT_TRUE(QDir(tmp.path()).entryList({"*.mp3"}, QDir::Files).size() == 1);
    for (int row = 0; row < list->RowCount(); ++row)
        EXPECT_EQ(list->Text(row, colStatus), "Ready");
    EXPECT_FALSE(screen.windowShown);
    EXPECT_FALSE(ctx.Batch.ScriptExport());

    QProcess sh;
    sh.setWorkingDirectory(tmp.path());
    sh.start("/bin/sh", {script});
    ASSERT_TRUE(sh.waitForFinished(60000));
    EXPECT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().constData();
    for (QString n : names) {
        n.chop(4);
        const QString out = n == "blank name" ? tmp.file("blank name_001.mp3") : tmp.file(n + ".mp3");
        EXPECT_EQ(Probe(out).value("codec_name"), "mp3") << qPrintable(out);
    }
    EXPECT_FALSE(QFileInfo::exists(tmp.file("unchecked.mp3")));
    EXPECT_EQ(ReadAll(tmp.file("blank name.mp3")), "exists");
}

// Two inputs of one name from two folders into one output folder: the script
// names them as the batch does, so neither command writes over the other's file.
TEST_F(BatchScript, SameNameFromTwoFoldersGetsTwoOutputs)
{
    tmp.mkdir("d1");
    tmp.mkdir("d2");
    const QString outDir = tmp.mkdir("out");
    Add(Copy("avi_mp3", "d1/clip.avi"));
    Add(Copy("avi_mp3", "d2/clip.avi"));
    settings.Output.cbOutDirMode.SetItemIndex(4);
    settings.Output.cbOutDir.Text = outDir;

    const QString script = tmp.file("convert.sh");
    ASSERT_TRUE(Export(script).ScriptSaved);
    const QString text = QString::fromUtf8(ReadAll(script));
    EXPECT_EQ(text.count(outDir + "/clip.mp3"), 1) << qPrintable(text);
    EXPECT_EQ(text.count(outDir + "/clip_001.mp3"), 1) << qPrintable(text);
    EXPECT_TRUE(QDir(outDir).isEmpty()); // an export converts nothing

    // The real batch chooses the same names.
    const TBatchResult r = Convert();
    EXPECT_EQ(r.Converted, 2);
    EXPECT_EQ(list->Text(1, colStatus), "OK - Renamed");
    EXPECT_GT(QFileInfo(outDir + "/clip.mp3").size(), 0);
    EXPECT_GT(QFileInfo(outDir + "/clip_001.mp3").size(), 0);
}

TEST_F(BatchScript, BatScriptLayoutAndGaps)
{
    Add(Copy("avi_mp3", "a.avi"));
    Add(Copy("avi_mp3", "b.avi"));
    Add(Copy("avi_mp3", "c.avi"));
    tmp.write("b.mp3", "exists");
    settings.Output.cbOutputExists.SetItemIndex(2); // b is skipped: its number leaves a gap

    const QString script = tmp.file("convert.bat");
    ASSERT_TRUE(Export(script).ScriptSaved);
    const QByteArray bytes = ReadAll(script);
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes).split("\r\n");
    ASSERT_GE(lines.size(), 10);
    EXPECT_EQ(lines.mid(0, 4), (QStringList{"@echo off", "chcp 65001", "rem UTF-8 encoding", ""}));
    EXPECT_EQ(lines[4], "set ffmpeg=\"" + GetFFmpegExe(ctx.AppParams) + "\"");
    EXPECT_TRUE(lines[5].startsWith("rem //////// file 1 ///"));
    EXPECT_TRUE(lines[6].startsWith("%ffmpeg% -y "));
    EXPECT_TRUE(lines[6].contains(tmp.file("a.mp3")));
    EXPECT_TRUE(lines[7].startsWith("rem //////// file 3 ///"));
    EXPECT_TRUE(lines[8].contains(tmp.file("c.mp3")));
    EXPECT_EQ(lines.mid(9), (QStringList{"", "pause", ""}));
    EXPECT_EQ(ReadAll(tmp.file("b.mp3")), "exists");
    EXPECT_FALSE(QFileInfo::exists(tmp.file("a.mp3")));
}

TEST_F(BatchScript, NoScriptOnAnEarlyEnd)
{
    Add(Copy("avi_mp3", "a.avi"), false);
    const QString script = tmp.file("convert.sh");
    const TBatchResult r = Export(script);
    EXPECT_EQ(r.End, beNoCheckedRows);
    EXPECT_FALSE(QFileInfo::exists(script));
}

// Each metadata mode with each MP3 tag choice, on real outputs of a source
// whose own tags name it.
TEST_F(BatchScript, MetadataModes)
{
    const QString in =
        Make("tagged.flac", {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1", "-metadata",
                             "artist=Source Artist", "-metadata", "title=Source Title", "-c:a", "flac"});
    struct Case {
        const char* name;
        int mode;    // 0 copy, 1 custom, 2 none
        int mp3Tags; // 0 ID3v1 & ID3v2, 1 ID3v2, 2 ID3v1
        bool id3v1;
        bool id3v2;
        const char* artist; // "" no artist expected
    };
    const Case cases[] = {
        {"copy", 0, 0, true, true, "Source Artist"},
        {"custom, both", 1, 0, true, true, "Custom Artist"},
        {"custom, ID3v2", 1, 1, false, true, "Custom Artist"},
        {"custom, ID3v1", 1, 2, true, false, "Custom Artist"},
        {"none", 2, 0, false, false, ""},
    };
    fields.Artist = "Custom Artist";
    fields.Title = kFileNameTagPlaceholder;
    settings.Output.cbOutputExists.SetItemIndex(1);
    settings.Tags.cbTagSettings.Items = QStringList{"Copy", "Custom", "None"};
    settings.Tags.cbMP3TagsToWrite.Items = QStringList{"ID3v1 & ID3v2", "ID3v2", "ID3v1"};
    Add(in);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.Tags.cbTagSettings.SetItemIndex(c.mode);
        settings.Tags.cbMP3TagsToWrite.SetItemIndex(c.mp3Tags);
        ASSERT_EQ(Convert().Converted, 1) << qPrintable(log.Text());
        const QString out = tmp.file("tagged.mp3");
        EXPECT_EQ(HasId3v1(out), c.id3v1);
        EXPECT_EQ(HasId3v2(out), c.id3v2);
        TTagRec rec;
        ReadTags(out, rec);
        EXPECT_EQ(rec.Artist, c.artist);
        if (c.mode == 1) {
            EXPECT_EQ(rec.Title, "tagged");
        }
    }

    // WAV output: no tags are written, whatever the mode.
    settings.Encoder.OutputFormat = ofWAV;
    settings.Tags.cbTagSettings.SetItemIndex(1);
    ASSERT_EQ(Convert().Converted, 1);
    TTagRec rec;
    ReadTags(tmp.file("tagged.wav"), rec);
    EXPECT_NE(rec.Artist, "Custom Artist");
}

} // namespace
