// Files laid out the way other programs write them: several audio streams
// where the first is not the one ffmpeg would choose by itself.
#include "batch_testkit.h"

#include "media/tags.h"

#include <QDir>
#include <QFileInfo>

using namespace varnello;
using namespace batchkit;

namespace {

class SourceFiles : public BatchFixture {
protected:
    QStringList Outputs(const QString& pattern) const
    {
        return QDir(tmp.path()).entryList({pattern}, QDir::Files, QDir::Name);
    }
};

// Two audio streams in a Matroska file, told apart by their sample rate: the
// first mono at 22.05 kHz, the second at 48 kHz with what ffmpeg prefers
// when it chooses alone.
struct TrackCase {
    const char* name;
    const char* secondLayout; // the second stream's channel layout
    const char* codecs[2];
    bool secondIsDefault; // only the second stream is flagged default
    TOutputFormat format;
    const char* ext;
};

TEST_F(SourceFiles, AutoTakesTheFirstAudioStream)
{
    const TrackCase cases[] = {
        {"second flagged default", "mono", {"pcm_s16le", "pcm_s16le"}, true, TOutputFormat::MP3, "mp3"},
        {"second has more channels", "5.1", {"pcm_s16le", "pcm_s16le"}, false, TOutputFormat::WAV, "wav"},
        {"copy of a FLAC stream beside an AC-3 one", "5.1", {"flac", "ac3"}, false, TOutputFormat::Extract, "flac"},
    };
    for (const TrackCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString film = Make(QString("film %1.mkv").arg(&c - cases),
                                  {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=2", "-f", "lavfi",
                                   "-i", "sine=frequency=880:sample_rate=48000:duration=2", "-filter_complex",
                                   QString("[1:a]aformat=channel_layouts=%1[b]").arg(c.secondLayout), "-map", "0:a",
                                   "-map", "[b]", "-c:a:0", c.codecs[0], "-c:a:1", c.codecs[1], "-disposition:a:0", "0",
                                   "-disposition:a:1", c.secondIsDefault ? "default" : "0", "-default_mode",
                                   "passthrough"});
        list->actClearFileList();
        Add(film);
        settings.Encoder.OutputFormat = c.format;
        settings.Encoder.AudioTrack = 0; // "Auto (first audio track)"
        const TBatchResult r = Convert();
        EXPECT_EQ(r.Converted, 1) << qPrintable(log.Text());
        const QString out = QFileInfo(film).completeBaseName() + "." + c.ext;
        const auto probe = Probe(tmp.file(out));
        EXPECT_EQ(probe.value("sample_rate"), "22050") << qPrintable(Outputs("*").join(", "));
        EXPECT_EQ(probe.value("channels"), "1");
        // The exported script runs the same line.
        EXPECT_TRUE(Commands().contains("-map 0:a:0")) << qPrintable(Commands());
    }
}

} // namespace
