// Tag operations on real files: short tones made by ffmpeg, tagged either by
// ffmpeg itself (an independent writer) or by our own WriteTags, and checked
// with our reader, with ffprobe (an independent reader) and on the raw bytes.
#include "media/tags.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace varnello;
using Field = QString TTagRec::*;

// Pairs each text field of TTagRec with its display name; Describe, ExpectFields and the
// copy-marker test walk this list. CoverJpg is not in it, so record comparisons never look at
// pictures, and those are counted through ffprobe instead.
const QList<QPair<const char*, Field>> kFields = {
    {"Artist", &TTagRec::Artist},       {"Album", &TTagRec::Album},
    {"Title", &TTagRec::Title},         {"Genre", &TTagRec::Genre},
    {"Year", &TTagRec::Year},           {"Comment", &TTagRec::Comment},
    {"TrackNo", &TTagRec::TrackNo},     {"TrackCount", &TTagRec::TrackCount},
    {"EncodedBy", &TTagRec::EncodedBy}, {"EncoderSettings", &TTagRec::EncoderSettings},
};

// A second of tone; the extension picks the container and codec.
QString Tone(const testenv::TempDir& dir, const QString& name, const QStringList& extra = {})
{
    // The tone goes into the temp directory under the given name; the name's extension is the only
    // hint of the format.
    const QString out = dir.file(name);
    // The extra arguments come after the input, so they apply to the output: metadata, ID3 options
    // or bitexact flags.
    const QStringList args =
        QStringList{"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1"} + extra;
    // An empty path means generation failed; every caller asserts on it before it uses the file.
    return testenv::MakeMedia(out, args) ? out : QString();
}

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, the same as an empty file. The missing-file
    // cases rely on this, because before and after compare equal.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool HasId3v1(const QByteArray& b)
{
    // An ID3v1 tag is a fixed 128-byte block at the very end of the file, opening with "TAG".
    // Shorter files cannot hold one.
    return b.size() >= 128 && b.mid(b.size() - 128, 3) == "TAG";
}
bool HasId3v2(const QByteArray& b)
{
    // A leading "ID3" catches MP3-style tags. The chunk names "id3 " and "ID3 " catch ID3v2 stored
    // inside WAV or AIFF chunks, so a match anywhere in the bytes counts.
    return b.startsWith("ID3") || b.contains("id3 ") || b.contains("ID3 ");
}
bool HasApe(const QByteArray& b)
{
    // Only the APE signature is searched, so a header or a footer anywhere in the file is enough.
    return b.contains("APETAGEX");
}

// Cuts a leading ID3v2 tag off (ffmpeg writes ID3v1 only next to an ID3v2).
void CutId3v2(const QString& path)
{
    QByteArray b = Bytes(path);
    // Requires a leading ID3v2 header. Without one the size bytes below would be audio data.
    ASSERT_TRUE(b.startsWith("ID3"));
    // The header's size is synchsafe: bytes 6 to 9 carry 7 bits each. For example, 00 00 02 01
    // gives (2<<7)|1 = 257, so the tag ends 10 + 257 = 267 bytes in.
    const int size = ((b[6] & 0x7f) << 21) | ((b[7] & 0x7f) << 14) | ((b[8] & 0x7f) << 7) | (b[9] & 0x7f);
    QFile f(path);
    // Truncating rewrites the file in place with everything after the tag, which keeps any
    // trailing ID3v1 block.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Skips the 10-byte header plus the tag body.
    f.write(b.mid(10 + size));
}

QString RunProbe(const QStringList& args)
{
    QProcess p;
    // "-v error" keeps ffprobe's banner and warnings off, though they would go to stderr anyway.
    // Only stdout is parsed.
    p.start(testenv::ToolOnPath("ffprobe"), QStringList{"-v", "error"} + args);
    // Waits at most a minute. Whatever stdout holds by then is returned, even if the process is
    // still running.
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The tags as ffprobe sees them, keys in lower case.
QMap<QString, QString> ProbeTags(const QString& path)
{
    QMap<QString, QString> tags;
    // With nw=1 every tag prints as a bare "TAG:key=value" line, with no section wrappers. Both
    // container-level and stream-level tags are requested.
    const QString out = RunProbe({"-show_entries", "format_tags:stream_tags", "-of", "default=nw=1", path});
    for (const QString& line : out.split('\n')) {
        // The first '=' splits the line, so a value that itself contains '=' stays whole.
        const int eq = line.indexOf('=');
        if (!line.startsWith("TAG:") || eq < 0)
            continue;
        // Drops the "TAG:" prefix, 4 characters: "TAG:Title=X" becomes key "title" with value "X".
        const QString key = line.mid(4, eq - 4).toLower();
        // When the same key shows up in both the stream and the format tags, the first line
        // printed is kept.
        if (!tags.contains(key))
            tags.insert(key, line.mid(eq + 1));
    }
    return tags;
}

// The audio is still there: ffprobe reads a duration of about a second.
double ProbeDuration(const QString& path)
{
    // csv=p=0 prints the bare number. Output that does not parse becomes 0.0, which fails the
    // callers' near-1.0 checks.
    return RunProbe({"-show_entries", "format=duration", "-of", "csv=p=0", path}).trimmed().toDouble();
}

int ProbeAttachedPictures(const QString& path)
{
    const QString out = RunProbe({"-show_entries", "stream_disposition=attached_pic", "-of", "default=nw=1", path});
    // Counts the streams flagged as attached pictures, that is, embedded cover art.
    return int(out.count("attached_pic=1"));
}

QString Describe(const TTagRec& r)
{
    // Builds one line of name="value" pairs, which is appended to failure messages.
    QString s;
    for (const auto& [name, field] : kFields)
        s += QString("%1=\"%2\" ").arg(name, r.*field);
    return s;
}

void ExpectFields(const TTagRec& got, const TTagRec& want, const QString& context)
{
    // Compares as std::string so that gtest prints both values readably when they differ. The
    // context names the case, and Describe shows the whole record.
    for (const auto& [name, field] : kFields)
        EXPECT_EQ((got.*field).toStdString(), (want.*field).toStdString())
            << context.toStdString() << " field " << name << "\n got: " << Describe(got).toStdString();
}

TTagRec Rec(std::initializer_list<QPair<Field, QString>> values)
{
    // Fields not listed keep whatever a default TTagRec holds.
    TTagRec r;
    for (const auto& [field, value] : values)
        r.*field = value;
    return r;
}

// Values that need a Unicode-capable tag.
const TTagRec kUnicode = Rec({{&TTagRec::Artist, "Ärtist Ünïcode 東京"},
                              {&TTagRec::Album, "Albüm – Ωmega"},
                              {&TTagRec::Title, "Tïtle ✓ \"quoted\""},
                              {&TTagRec::Genre, "Ambient"},
                              {&TTagRec::Year, "2024-05-01"},
                              {&TTagRec::Comment, "Cömment"},
                              {&TTagRec::TrackNo, "5"},
                              {&TTagRec::TrackCount, "12"},
                              {&TTagRec::EncodedBy, "Varnello 1.3 - https://example.org/products/varnello/"},
                              {&TTagRec::EncoderSettings, "-c:a libmp3lame -b:a 192k"}});

// What fits into ID3v1: Latin-1, 30 characters, a year, a track, a listed genre.
const TTagRec kLatin1 = Rec({{&TTagRec::Artist, "Café Ärger"},
                             {&TTagRec::Album, "Album"},
                             {&TTagRec::Title, "Title"}, // ffmpeg reads ID3v1 as UTF-8
                             {&TTagRec::Genre, "Rock"},
                             {&TTagRec::Year, "1999"},
                             {&TTagRec::Comment, "Comment"},
                             {&TTagRec::TrackNo, "7"}});

const QStringList kFfmpegMeta = {"-metadata", "title=Tïtle 東京", "-metadata", "artist=Ärtist",
                                 "-metadata", "album=Album",      "-metadata", "genre=Rock",
                                 "-metadata", "date=2021",        "-metadata", "comment=Cmt",
                                 "-metadata", "track=3/12",       "-metadata", "encoded_by=Enc"};

// ---- reading what ffmpeg wrote ------------------------------------------------

TEST(TagsRead, TagsWrittenByFfmpeg)
{
    // The record that kFfmpegMeta should map to. "track=3/12" splits into TrackNo 3 and TrackCount
    // 12, and "date" lands in Year.
    const TTagRec full = Rec({{&TTagRec::Artist, "Ärtist"},
                              {&TTagRec::Album, "Album"},
                              {&TTagRec::Title, "Tïtle 東京"},
                              {&TTagRec::Genre, "Rock"},
                              {&TTagRec::Year, "2021"},
                              {&TTagRec::Comment, "Cmt"},
                              {&TTagRec::TrackNo, "3"},
                              {&TTagRec::TrackCount, "12"},
                              {&TTagRec::EncodedBy, "Enc"}});
    // m4a files written by ffmpeg are expected to come back without EncodedBy.
    TTagRec noEncodedBy = full;
    noEncodedBy.EncodedBy.clear();
    // At more than 30 characters this title cannot fit into ID3v1 whole. Reading it in full
    // therefore shows that the ID3v2 value was used.
    const QString longTitle = "A title far longer than thirty characters";
    TTagRec longFull = full;
    longFull.Title = longTitle;

    struct Case {
        const char* name;
        QString file;
        QStringList args;
        TTagRec want;
        bool checkSettings; // whether the encoder text of ffmpeg lands in EncoderSettings
    };
    // Covers every container ffmpeg can tag, and two ID3v2 versions for MP3.
    const QList<Case> cases = {
        {"mp3 ID3v2.4 only", "v24.mp3", kFfmpegMeta + QStringList{"-id3v2_version", "4"}, full, true},
        {"mp3 ID3v2.3 only", "v23.mp3", kFfmpegMeta + QStringList{"-id3v2_version", "3"}, full, true},
        {"mp3 ID3v1 and ID3v2: ID3v2 wins over the cut ID3v1 title", "both.mp3",
         kFfmpegMeta + QStringList{"-metadata", "title=" + longTitle, "-write_id3v1", "1"}, longFull, true},
        {"m4a", "a.m4a", kFfmpegMeta, noEncodedBy, true},
        {"flac", "a.flac", kFfmpegMeta, full, false},
        {"wav INFO", "a.wav", kFfmpegMeta, full, true},
        {"ogg vorbis", "a.ogg", kFfmpegMeta, full, false},
        {"opus", "a.opus", kFfmpegMeta, full, false},
        {"wma", "a.wma", kFfmpegMeta, full, false},
        {"wavpack APEv2", "a.wv", kFfmpegMeta, full, false},
    };
    testenv::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Tone(dir, c.file, c.args);
        ASSERT_FALSE(path.isEmpty());
        TTagRec got;
        ReadTags(path, got);
        // EncoderSettings holds whatever ffmpeg's muxer put there. It is copied from the result,
        // so only the optional "Lavf" prefix check constrains it.
        TTagRec want = c.want;
        if (c.checkSettings) {
            EXPECT_TRUE(got.EncoderSettings.startsWith("Lavf")) << got.EncoderSettings.toStdString();
        }
        want.EncoderSettings = got.EncoderSettings;
        ExpectFields(got, want, c.name);
    }
}

// ffmpeg writes ID3v1 only next to an ID3v2, so the v2 tag is cut away to leave a file that
// carries only ID3v1.
TEST(TagsRead, Id3v1Only)
{
    testenv::TempDir dir;
    const QString path = Tone(dir, "v1.mp3",
                              {"-metadata", "title=Title", "-metadata", "artist=Artist", "-metadata", "album=Album",
                               "-metadata", "genre=Rock", "-metadata", "date=2021", "-metadata", "comment=Cmt",
                               "-metadata", "track=3/12", "-write_id3v1", "1"});
    ASSERT_FALSE(path.isEmpty());
    // After the cut, both marker checks show that exactly the ID3v1 tag is left.
    CutId3v2(path);
    const QByteArray b = Bytes(path);
    ASSERT_TRUE(HasId3v1(b));
    ASSERT_FALSE(HasId3v2(b));
    TTagRec got;
    ReadTags(path, got);
    // TrackCount and EncodedBy are left empty in the expectation, since ID3v1 has no place for
    // them.
    ExpectFields(got,
                 Rec({{&TTagRec::Artist, "Artist"},
                      {&TTagRec::Album, "Album"},
                      {&TTagRec::Title, "Title"},
                      {&TTagRec::Genre, "Rock"},
                      {&TTagRec::Year, "2021"},
                      {&TTagRec::Comment, "Cmt"},
                      {&TTagRec::TrackNo, "3"}}),
                 "ID3v1 only");
}

// ---- writing with our own WriteTags ---------------------------------------------

TEST(TagsWrite, RoundTripPerKind)
{
    // One case per container and tag kind, each with the byte markers that prove which tags ended
    // up in the file.
    struct Case {
        const char* name;
        QString file;
        TTagType kind;
        // A reference to kUnicode or kLatin1; both are namespace-level constants, so they outlive
        // the case list.
        const TTagRec& rec;
        // Byte strings that must (not) be in the file; "ID3v1" and "ID3v2" stand for those tags.
        QList<QPair<QByteArray, bool>> markers;
        bool probeReadsIt = true; // ffmpeg does not read APEv2 in MP3
    };
    // The pseudo-markers "ID3v1" and "ID3v2" are sent to the structural checks in the loop below,
    // not searched as raw bytes.
    const QPair<QByteArray, bool> id3v1 = {"ID3v1", true}, noId3v1 = {"ID3v1", false};
    const QPair<QByteArray, bool> id3v2 = {"ID3v2", true}, noId3v2 = {"ID3v2", false};
    const QPair<QByteArray, bool> ape = {"APETAGEX", true}, noApe = {"APETAGEX", false};
    // The awkward-name case has quotes, a backtick, a dollar sign, non-ASCII characters and a
    // dash-led word, so it catches paths mangled on their way to a command line.
    const QList<Case> cases = {
        {"mp3 ID3v2", "a.mp3", ttID3v2, kUnicode, {id3v2, noId3v1, noApe}},
        {"mp3 ID3v1", "b.mp3", ttID3v1, kLatin1, {id3v1, noId3v2, noApe}},
        {"mp3 automatic", "c.mp3", ttAutomatic, kUnicode, {id3v1, id3v2, noApe}},
        {"mp3 APEv2", "d.mp3", ttAPEv2, kUnicode, {ape, noId3v1, noId3v2}, false},
        {"mp3 with an awkward name", "Bänd – 東京 $`'\" -x.mp3", ttAutomatic, kUnicode, {}},
        {"m4a MP4", "a.m4a", ttMP4, kUnicode, {{"\xa9nam", true}}},
        {"m4a automatic", "b.m4a", ttAutomatic, kUnicode, {{"\xa9nam", true}}},
        {"flac", "a.flac", ttFlac, kUnicode, {{"TITLE=", true}}},
        {"flac automatic", "b.flac", ttAutomatic, kUnicode, {{"TITLE=", true}}},
        {"ogg vorbis", "a.ogg", ttOpusVorbis, kUnicode, {{"TITLE=", true}}},
        {"opus", "a.opus", ttOpusVorbis, kUnicode, {{"TITLE=", true}}},
        {"wav INFO", "a.wav", ttWAV, kUnicode, {{"INAM", true}, noId3v2}},
        {"wav ID3v2", "b.wav", ttID3v2, kUnicode, {id3v2, {"INAM", false}}},
        {"wav automatic", "c.wav", ttAutomatic, kUnicode, {id3v2, {"INAM", true}}},
        {"wma", "a.wma", ttWMA, kUnicode, {}},
        {"wavpack APEv2", "a.wv", ttAPEv2, kUnicode, {ape}},
        {"aiff", "a.aiff", ttAutomatic, kUnicode, {id3v2}},
        {"aac ADTS APEv2", "a.aac", ttAPEv2, kUnicode, {ape, noId3v2}},
        {"true audio", "a.tta", ttAutomatic, kUnicode, {id3v2, noId3v1}},
    };
    testenv::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No tag to begin with (an MP3 would otherwise carry ffmpeg's ID3v2).
        const QStringList untagged = c.file.endsWith(".mp3")
                                         ? QStringList{"-id3v2_version", "0", "-fflags", "+bitexact"}
                                         : QStringList{"-fflags", "+bitexact"};
        // "-id3v2_version 0" stops ffmpeg's default ID3v2 on MP3, and bitexact leaves out the
        // encoder text. The write then starts from a file without tags.
        const QString path = Tone(dir, c.file, untagged);
        ASSERT_FALSE(path.isEmpty());
        // Writes, then reads back with the same library. The byte markers and ffprobe below check
        // the result independently.
        ASSERT_TRUE(WriteTags(path, c.rec, c.kind));
        TTagRec got;
        ReadTags(path, got);
        ExpectFields(got, c.rec, c.name);

        const QByteArray bytes = Bytes(path);
        for (const auto& [marker, present] : c.markers) {
            // Real markers such as "TITLE=" or "INAM" are searched anywhere in the bytes.
            const bool found = marker == "ID3v1"   ? HasId3v1(bytes)
                               : marker == "ID3v2" ? HasId3v2(bytes)
                                                   : bytes.contains(marker);
            EXPECT_EQ(found, present) << marker.toStdString();
        }
        // ffprobe reads the same title and the audio is untouched.
        if (c.probeReadsIt) {
            // The title is the one field checked through ffprobe. It is skipped where ffprobe
            // cannot read the tag kind.
            EXPECT_EQ(ProbeTags(path).value("title").toStdString(), c.rec.Title.toStdString());
        }
        // A duration within 0.1 s of the one-second tone shows that rewriting the tag left the
        // audio stream intact.
        EXPECT_NEAR(ProbeDuration(path), 1.0, 0.1);
    }
}

// An ID3v2.3 tag (as ffmpeg writes for -id3v2_version 3) stays version 3.
TEST(TagsWrite, KeepsId3v23)
{
    // Byte 3 of an ID3v2 header is the major version. The tone starts at 3, and the test asserts
    // it stays 3 after the rewrite.
    testenv::TempDir dir;
    const QString path = Tone(dir, "v23.mp3", kFfmpegMeta + QStringList{"-id3v2_version", "3"});
    ASSERT_EQ(Bytes(path).at(3), 3);
    ASSERT_TRUE(WriteTags(path, kUnicode, ttID3v2));
    EXPECT_EQ(Bytes(path).at(3), 3);
    TTagRec got;
    ReadTags(path, got);
    ExpectFields(got, kUnicode, "ID3v2.3");
}

// Kinds a format cannot carry: false, and the file stays byte for byte.
TEST(TagsWrite, KindTheFileCannotCarry)
{
    // Each case pairs a container with a tag kind it has no place for, plus ttNone on MP3.
    struct Case {
        const char* name;
        QString file;
        TTagType kind;
    };
    const QList<Case> cases = {
        {"m4a APEv2", "a.m4a", ttAPEv2}, {"m4a ID3v2", "b.m4a", ttID3v2}, {"flac ID3v1", "a.flac", ttID3v1},
        {"wav ID3v1", "a.wav", ttID3v1}, {"mp3 MP4", "a.mp3", ttMP4},     {"mp3 none", "b.mp3", ttNone},
        {"ogg FLAC", "a.ogg", ttFlac},
    };
    testenv::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file starts out tagged by ffmpeg, so an unwanted change would show in the byte
        // comparison.
        const QString path = Tone(dir, c.file, kFfmpegMeta);
        ASSERT_FALSE(path.isEmpty());
        const QByteArray before = Bytes(path);
        EXPECT_FALSE(WriteTags(path, kUnicode, c.kind));
        // Removal of an impossible kind must fail as well, not report success for having nothing
        // to remove.
        EXPECT_FALSE(RemoveTags(path, c.kind));
        EXPECT_EQ(Bytes(path), before);
    }
    // Each case makes exactly one file. A higher count means a temporary copy was left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), cases.size()) << "no copies left";
}

TEST(TagsWrite, CoverPicturesFromTheRecord)
{
    testenv::TempDir dir;
    const QString jpg = dir.file("cover.jpg");
    // A single 16x16 frame is enough to serve as a cover image.
    ASSERT_TRUE(testenv::MakeMedia(jpg, {"-f", "lavfi", "-i", "color=red:s=16x16", "-frames:v", "1"}));
    for (const QString& name : QStringList{"a.mp3", "a.m4a", "a.flac"}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = Tone(dir, name);
        TTagRec rec = kUnicode;
        rec.CoverJpg = Bytes(jpg);
        // Automatic kind picks the native tag of each container; the picture must appear there as
        // exactly one attached picture.
        ASSERT_TRUE(WriteTags(path, rec, ttAutomatic));
        EXPECT_EQ(ProbeAttachedPictures(path), 1);
        // Writing again without a picture keeps the file's own.
        ASSERT_TRUE(WriteTags(path, kUnicode, ttAutomatic));
        EXPECT_EQ(ProbeAttachedPictures(path), 1);
    }
}

// ---- copying, and the "<@COPY>" marker ------------------------------------------------

TEST(TagsCopy, CopyThenWriteWithCopyMarker)
{
    struct Case {
        const char* name;
        QString src;
        QString dst;
        QStringList dstArgs;
        TTagType kind;
    };
    // The destination starts with different title, artist and genre values, so the copy has to
    // overwrite them rather than merge with them.
    const QStringList other = {"-metadata",         "title=Old title", "-metadata",
                               "artist=Old artist", "-metadata",       "genre=Old genre"};
    const QList<Case> cases = {
        {"mp3 to mp3, automatic", "s.mp3", "d.mp3", other, ttAutomatic},
        {"mp3 to mp3, ID3v2", "s2.mp3", "d2.mp3", other, ttID3v2},
        {"flac to m4a", "s.flac", "d.m4a", other, ttMP4},
        {"m4a to mp3", "s.m4a", "d3.mp3", other, ttID3v2},
        {"wav to flac", "s.wav", "d.flac", other, ttAutomatic},
        {"mp3 to wavpack", "s3.mp3", "d.wv", other, ttAPEv2},
    };
    testenv::TempDir dir;
    const QString jpg = dir.file("cover.jpg");
    ASSERT_TRUE(testenv::MakeMedia(jpg, {"-f", "lavfi", "-i", "color=blue:s=16x16", "-frames:v", "1"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The source starts untagged and gets kUnicode plus a cover from our own writer, in
        // whatever kind automatic chooses for its container.
        const QString src = Tone(dir, c.src, {"-fflags", "+bitexact"});
        const QString dst = Tone(dir, c.dst, c.dstArgs);
        ASSERT_FALSE(src.isEmpty());
        ASSERT_FALSE(dst.isEmpty());
        TTagRec srcRec = kUnicode;
        srcRec.CoverJpg = Bytes(jpg);
        ASSERT_TRUE(WriteTags(src, srcRec, ttAutomatic));

        // Copies across containers, for example FLAC comments into MP4 atoms, using the kind
        // requested for the destination.
        ASSERT_TRUE(CopyTags(src, dst, c.kind));
        TTagRec copied;
        ReadTags(dst, copied);
        // Every text field, EncoderSettings included, must match kUnicode. The destination's old
        // genre must be gone.
        ExpectFields(copied, kUnicode, "after CopyTags");
        if (!c.dst.endsWith(".wv")) { // ffprobe does not show APE cover items
            EXPECT_EQ(ProbeAttachedPictures(dst), 1) << "the picture travels with the tags";
        }

        TTagRec custom;
        // Every field is first set to the copy marker, so the field keeps its current value in the
        // file.
        for (const auto& [name, field] : kFields)
            custom.*field = TagCopyMarker;
        custom.Artist = "New artist";
        custom.Album = ""; // an empty value is written, not kept
        // Written over the copied tags: the marker keeps the kUnicode values, Artist is replaced,
        // and Album is cleared.
        ASSERT_TRUE(WriteTags(dst, custom, c.kind));
        TTagRec want = kUnicode;
        want.Artist = "New artist";
        want.Album.clear();
        TTagRec got;
        ReadTags(dst, got);
        ExpectFields(got, want, "after WriteTags with <@COPY>");
    }
}

// ---- removing ------------------------------------------------------------------

TEST(TagsRemove, PerKind)
{
    // Each case sets which ID3 blocks must survive and the album ffprobe should still see. An
    // empty album means every tag was removed.
    struct Case {
        const char* name;
        QString file;
        QStringList args;
        TTagType kind;
        bool id3v1After, id3v2After;
        QString albumAfter; // as ffprobe sees it
    };
    // Gives the MP3 cases both an ID3v2 and an ID3v1 tag, so that each one can be removed on its
    // own.
    const QStringList both = kFfmpegMeta + QStringList{"-write_id3v1", "1"};
    const QList<Case> cases = {
        {"mp3 both, automatic", "a.mp3", both, ttAutomatic, false, false, ""},
        {"mp3 both, ID3v1", "b.mp3", both, ttID3v1, false, true, "Album"},
        {"mp3 both, ID3v2", "c.mp3", both, ttID3v2, true, false, "Album"},
        {"m4a", "a.m4a", kFfmpegMeta, ttAutomatic, false, false, ""},
        {"flac", "a.flac", kFfmpegMeta, ttAutomatic, false, false, ""},
        {"ogg", "a.ogg", kFfmpegMeta, ttAutomatic, false, false, ""},
        {"wav", "a.wav", kFfmpegMeta, ttAutomatic, false, false, ""},
        {"wma", "a.wma", kFfmpegMeta, ttAutomatic, false, false, ""},
        {"wavpack", "a.wv", kFfmpegMeta, ttAPEv2, false, false, ""},
        {"aiff", "a.aiff", kFfmpegMeta + QStringList{"-write_id3v2", "1"}, ttAutomatic, false, false, ""},
    };
    testenv::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Tone(dir, c.file, c.args);
        ASSERT_FALSE(path.isEmpty());
        ASSERT_TRUE(RemoveTags(path, c.kind));
        const QByteArray b = Bytes(path);
        EXPECT_EQ(HasId3v1(b), c.id3v1After);
        EXPECT_EQ(HasId3v2(b), c.id3v2After);
        // ffprobe's view and our reader's view of the album must agree with the expectation.
        EXPECT_EQ(ProbeTags(path).value("album").toStdString(), c.albumAfter.toStdString());
        EXPECT_NEAR(ProbeDuration(path), 1.0, 0.1);
        TTagRec got;
        ReadTags(path, got);
        EXPECT_EQ(got.Album.toStdString(), c.albumAfter.toStdString());
        // After a full removal every text field must read empty, not only the album.
        if (c.albumAfter.isEmpty())
            ExpectFields(got, TTagRec{}, c.name);
    }
}

TEST(TagsRemove, ApeBesideId3v2)
{
    testenv::TempDir dir;
    // The file starts with ffmpeg's ID3v2. The APE tag is added beside it and then removed on its
    // own.
    const QString path = Tone(dir, "a.mp3", kFfmpegMeta);
    ASSERT_TRUE(WriteTags(path, kUnicode, ttAPEv2));
    ASSERT_TRUE(HasApe(Bytes(path)));
    ASSERT_TRUE(RemoveTags(path, ttAPEv2));
    EXPECT_FALSE(HasApe(Bytes(path)));
    // Removing the APE kind must leave the ID3v2 tag in place.
    EXPECT_TRUE(HasId3v2(Bytes(path)));
}

TEST(TagsRemove, EmptyTmpLeftoverIsDeleted)
{
    struct Case {
        const char* name;
        QByteArray tmpContent;
        bool tmpStays;
    };
    // A zero-byte "song.tmp" next to the target is cleaned up. One holding data is not touched.
    const QList<Case> cases = {{"empty .tmp", "", false}, {"non-empty .tmp", "data", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh directory for each case keeps one case's leftover out of the next.
        testenv::TempDir dir;
        const QString path = Tone(dir, "song.mp3", kFfmpegMeta);
        // The leftover shares the audio file's base name, with a .tmp extension.
        const QString tmp = dir.write("song.tmp", c.tmpContent);
        ASSERT_TRUE(RemoveTags(path, ttAutomatic));
        EXPECT_EQ(QFileInfo::exists(tmp), c.tmpStays);
    }
}

// ---- missing, read-only, foreign files ---------------------------------------------

TEST(TagsErrors, MissingReadOnlyAndForeignFilesStayAsTheyWere)
{
    testenv::TempDir dir;
    // Tagged sources for the copy cases, and a destination whose bytes must survive a failed copy.
    const QString source = Tone(dir, "source.mp3", kFfmpegMeta);
    const QString readOnly = Tone(dir, "readonly.mp3", kFfmpegMeta);
    // Read-only for everyone, so neither in-place writes nor replacement by a rewritten copy may
    // touch it.
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QString missing = dir.file("missing.mp3");
    const QString text = dir.write("text.m4a", "not a media file\n");
    const QString avi = dir.file("video.avi");
    // An AVI container, given a title, stands in for a format the tag library does not handle.
    ASSERT_TRUE(testenv::MakeMedia(avi, {"-f", "lavfi", "-i", "sine=duration=1", "-metadata", "title=T"}));
    const QString dst = Tone(dir, "dst.mp3", kFfmpegMeta);

    struct Case {
        const char* name;
        std::function<bool()> op;
        // The file whose existence, bytes and permissions must be the same after the failed
        // operation.
        QString untouched;
    };
    const QList<Case> cases = {
        {"write missing", [&] { return WriteTags(missing, kUnicode, ttAutomatic); }, missing},
        {"remove missing", [&] { return RemoveTags(missing, ttAutomatic); }, missing},
        {"copy from missing", [&] { return CopyTags(missing, dst, ttAutomatic); }, dst},
        {"copy to missing", [&] { return CopyTags(source, missing, ttAutomatic); }, missing},
        {"write read-only", [&] { return WriteTags(readOnly, kUnicode, ttAutomatic); }, readOnly},
        {"remove read-only", [&] { return RemoveTags(readOnly, ttAutomatic); }, readOnly},
        {"copy to read-only", [&] { return CopyTags(source, readOnly, ttAutomatic); }, readOnly},
        {"write text file", [&] { return WriteTags(text, kUnicode, ttAutomatic); }, text},
        {"remove text file", [&] { return RemoveTags(text, ttAutomatic); }, text},
        {"copy from a format without tag support", [&] { return CopyTags(avi, dst, ttAutomatic); }, dst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool existed = QFileInfo::exists(c.untouched);
        const QByteArray before = Bytes(c.untouched);
        const auto perms = QFileInfo(c.untouched).permissions();
        // Every operation here must report failure.
        EXPECT_FALSE(c.op());
        EXPECT_EQ(QFileInfo::exists(c.untouched), existed);
        EXPECT_EQ(Bytes(c.untouched), before);
        EXPECT_EQ(QFileInfo(c.untouched).permissions(), perms);
    }
    // No helper file whose name contains ".varnello-tags" may be left in the directory after the
    // failures.
    EXPECT_FALSE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(' ').contains(".varnello-tags"));

    // Reading needs no write access; a missing file leaves the record cleared.
    TTagRec rec = kUnicode;
    // The file's ffmpeg tags replace kUnicode's values; the title comes from kFfmpegMeta.
    ReadTags(readOnly, rec);
    EXPECT_EQ(rec.Title.toStdString(), "Tïtle 東京");
    rec = kUnicode;
    // A non-empty cover shows that a failed read clears the picture too; it does not merge into
    // what the record held.
    rec.CoverJpg = "x";
    ReadTags(missing, rec);
    ExpectFields(rec, TTagRec{}, "missing file");
    EXPECT_TRUE(rec.CoverJpg.isEmpty());
    rec = kUnicode;
    ReadTags(text, rec);
    // A file that is not media reads as an empty record, just as a missing one does.
    ExpectFields(rec, TTagRec{}, "text file");
}

// A save that fails half-way (here: the file size limit stops the growing
// write) must leave the original intact and report false.
TEST(TagsErrors, FailedSaveLeavesTheFileIntact)
{
    testenv::TempDir dir;
    const QString path = Tone(dir, "big.mp3", kFfmpegMeta);
    const QByteArray before = Bytes(path);
    TTagRec rec = kUnicode;
    rec.Comment = QString(300000, 'c'); // the tag must grow far beyond the limit
    // The file-size limit is set only in the child, so the parent and the rest of the test run
    // without it.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // child. WriteTags then gets to see the failure.
        std::signal(SIGXFSZ, SIG_IGN);
        // The original size plus 4096 bytes: a 20000-byte file gets a limit of 24096. The
        // 300000-character comment cannot fit under it.
        const rlim_t limit = rlim_t(before.size()) + 4096;
        rlimit rl{limit, limit};
        setrlimit(RLIMIT_FSIZE, &rl);
        // _exit skips atexit handlers and stdio flushing in the forked copy. Exit code 0 means
        // WriteTags returned false, as expected.
        _exit(WriteTags(path, rec, ttID3v2) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The child must exit normally, not be killed by a signal such as SIGXFSZ.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "WriteTags reported success";
    EXPECT_EQ(Bytes(path), before);
    // Only the original file may remain; any temporary file from the aborted save must have been
    // removed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"big.mp3"});
}

} // namespace
