// Tagging of converted files: the custom record (file name placeholder, auto
// numbering, encoder info) and the three metadata modes with each MP3 tag
// choice on real MP3 files made by ffmpeg, checked with our reader and on the
// raw bytes.
#include "convert/tagging.h"
#include "convert_testutil.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace varnello;
using namespace convtest;

// Builds a list row from its index and count alone; the other members keep their defaults, so the
// row is not a chapter row.
TListRowInfo Row(int index, int count)
{
    TListRowInfo r;
    r.RowIndex = index;
    r.RowCount = count;
    return r;
}

// Track number and count default to empty, so a case that sets only a title leaves both numbering
// fields blank.
TTagFields Fields(const char* title, const char* trackNo = "", const char* trackCount = "")
{
    TTagFields f;
    f.Title = title;
    f.TrackNo = trackNo;
    f.TrackCount = trackCount;
    return f;
}

// Every case uses the same source path, so the file name placeholder always becomes "Concert", the
// name of "/videos/Concert.avi" without folder or extension.
TEST(ConvertTagRecord, Table)
{
    struct C {
        const char* name;
        TTagFields fields;
        bool autoNumbering;
        bool encoderInfo;
        std::optional<TListRowInfo> row;
        const char *title, *trackNo, *trackCount;
    };
    // With auto numbering on, a chapter row takes its chapter number (3) rather than its position
    // (row 7 of 12) and leaves the count empty. Its chapter title fills the title only when the
    // title is empty.
    TListRowInfo chapter = Row(7, 12);
    chapter.IsChapterRow = true;
    chapter.ChapterNo = 3;
    chapter.ChapterTitle = "Intro";
    const C cases[] = {
        {"file name placeholder", Fields("<FILE_NAME> (live)"), false, false, Row(0, 1), "Concert (live)", "", ""},
        {"only the first placeholder",
         Fields("<FILE_NAME>/<FILE_NAME>"),
         false,
         false,
         {},
         "Concert/<FILE_NAME>",
         "",
         ""},
        {"auto numbering, 5th of 12", Fields("", "9", "99"), true, false, Row(4, 12), "", "5", "12"},
        {"numbering off keeps the fields", Fields("", "9", "99"), false, false, Row(4, 12), "", "9", "99"},
        {"auto numbering of a chapter row", Fields("", "", "99"), true, false, chapter, "Intro", "3", ""},
        {"a chapter row keeps a title of its own", Fields("Mine"), true, false, chapter, "Mine", "3", ""},
        {"auto numbering without a row", Fields("", "9", "99"), true, false, {}, "", "", ""},
        {"encoder info", Fields(""), false, true, Row(0, 1), "", "", ""},
    };
    // Each case copies the start-up settings and changes only the two check boxes, so no case
    // carries state into the next.
    const TTagSettings base = Defaults().Tags;
    for (const C& c : cases) {
        TTagSettings settings = base;
        settings.chTagAutoNumbering = c.autoNumbering;
        settings.chTagAddEncoderInfo = c.encoderInfo;
        const TAddTagContext tc{settings, c.fields, "-vn -sn -c:a libmp3lame -q:a 2"};
        // A case without a row passes null. Auto numbering then leaves number and count empty and
        // does not keep the typed "9" and "99".
        const TTagRec rec = BuildCustomTagRec("/videos/Concert.avi", c.row ? &*c.row : nullptr, tc);
        EXPECT_EQ(rec.Title, QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(rec.TrackNo, QString::fromUtf8(c.trackNo)) << c.name;
        EXPECT_EQ(rec.TrackCount, QString::fromUtf8(c.trackCount)) << c.name;
        // The encoder settings must equal the parameter text given in the context, unchanged.
        if (c.encoderInfo) {
            EXPECT_EQ(rec.EncodedBy, "Varnello 1.3 - https://varnello.example.org/products/varnello/");
            EXPECT_EQ(rec.EncoderSettings, "-vn -sn -c:a libmp3lame -q:a 2");
        } else {
            EXPECT_EQ(rec.EncodedBy, "") << c.name;
        }
    }
}

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// An ID3v1 tag is a fixed 128-byte block at the end of the file that starts with "TAG". A shorter
// file cannot hold one.
bool HasId3v1(const QByteArray& b)
{
    return b.size() >= 128 && b.mid(b.size() - 128, 3) == "TAG";
}
// An ID3v2 tag sits at the start of the file, so only the first three bytes are checked.
bool HasId3v2(const QByteArray& b)
{
    return b.startsWith("ID3");
}

// Makes one second of a 440 Hz sine tone encoded as MP3 from ffmpeg's lavfi source, with extra
// arguments added after the codec. Returns an empty string when ffmpeg fails, and callers assert
// that it is not empty.
QString Tone(const testenv::TempDir& dir, const QString& name, const QStringList& extra)
{
    const QString out = dir.file(name);
    const QStringList args =
        QStringList{"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1", "-c:a", "libmp3lame"} +
        extra;
    return testenv::MakeMedia(out, args) ? out : QString();
}

TEST(ConvertTagging, ModesAndMp3Choices)
{
    struct C {
        const char* name;
        int mode;
        int mp3Item;
        bool v1, v2;
        const char *artist, *title;
    };
    // mp3Item is the position in the MP3 tag choice: 0 writes both versions, 1 only ID3v2, 2 only
    // ID3v1, as the expected v1 and v2 flags show.
    const C cases[] = {
        {"copy from source", tmCopy, 0, true, true, "Src Artist", "Src Title"},
        {"no metadata", tmNone, 0, false, false, "", ""},
        {"custom, ID3v1 & ID3v2", tmAddCustom, 0, true, true, "", "source (live)"},
        {"custom, ID3v2 only", tmAddCustom, 1, false, true, "", "source (live)"},
        {"custom, ID3v1 only", tmAddCustom, 2, true, false, "", "source (live)"},
    };
    testenv::TempDir tmp;
    // The source carries both tag versions plus artist, title and album, so copy mode has
    // something to carry over and custom mode has an artist that must disappear.
    const QString source = Tone(tmp, "source.mp3",
                                {"-metadata", "artist=Src Artist", "-metadata", "title=Src Title", "-metadata",
                                 "album=Src Album", "-write_id3v1", "1"});
    ASSERT_FALSE(source.isEmpty());
    TTagFields fields;
    fields.Title = "<FILE_NAME> (live)"; // artist left empty: the source's artist must not survive
    fields.Album = "Mine";
    for (const C& c : cases) {
        const QString out = Tone(tmp, QString("out_%1_%2.mp3").arg(c.mode).arg(c.mp3Item), {});
        ASSERT_FALSE(out.isEmpty());
        // The no-metadata and ID3v1-only cases expect no ID3v2 afterwards, so tagging has to
        // remove the tag ffmpeg wrote, not just add nothing.
        ASSERT_TRUE(HasId3v2(Bytes(out))) << "ffmpeg writes ID3v2 itself";
        TTagSettings settings = Defaults().Tags;
        settings.cbTagSettings.SetItemIndex(c.mode);
        settings.cbMP3TagsToWrite.SetItemIndex(c.mp3Item);
        const TListRowInfo row = Row(0, 1);
        TagConvertedFile(source, out, &row, TAddTagContext{settings, fields, "-vn -sn"});
        const QByteArray b = Bytes(out);
        EXPECT_EQ(HasId3v1(b), c.v1) << c.name;
        EXPECT_EQ(HasId3v2(b), c.v2) << c.name;
        TTagRec rec;
        ReadTags(out, rec);
        EXPECT_EQ(rec.Artist, QString::fromUtf8(c.artist)) << c.name;
        EXPECT_EQ(rec.Title, QString::fromUtf8(c.title)) << c.name;
        // Album and track number come only from the custom record. The track number "1" comes from
        // row 0 of 1, because the fields leave it empty.
        if (c.mode == tmAddCustom) {
            EXPECT_EQ(rec.Album, "Mine") << c.name;
            EXPECT_EQ(rec.TrackNo, "1") << c.name;
        }
    }
}

TEST(ConvertTagging, M4aKeepsTheCustomFields)
{
    testenv::TempDir tmp;
    const QString out = tmp.file("o.m4a");
    ASSERT_TRUE(testenv::MakeMedia(out, {"-f", "lavfi", "-i", "sine=duration=1", "-c:a", "aac"}));
    TTagSettings settings = Defaults().Tags;
    TTagFields fields;
    fields.Artist = "Band";
    // A null row is passed, so no numbering applies and only the typed artist is checked.
    TAddTagContext tc{settings, fields, "-vn -sn -c:a copy"};
    // An MP4 file cannot carry the APEv2 tag the AAC choice asks for: the
    // fields go into its own atoms rather than nowhere.
    EXPECT_TRUE(AddTag("/v/in.mp4", out, nullptr, tc));
    TTagRec rec;
    ReadTags(out, rec);
    EXPECT_EQ(rec.Artist, "Band");
}

TEST(ConvertTagClipboard, CopyPasteClearFileName)
{
    TTagClipboard clip;
    // The values fill artist, album, title, genre, year, comment, track number and track count in
    // that order. The comment holds a CR LF to show multi-line text survives copy and paste.
    TTagFields f{"A", "B", "C", "D", "E", "F\r\nG", "1", "2"};
    TTagFields other;
    // Pasting before anything is copied leaves the target's fields untouched.
    TagPaste(clip, other); // nothing copied yet
    EXPECT_EQ(other.Artist, "");
    TagCopy(clip, f);
    EXPECT_TRUE(clip.Filled);
    TagClear(f);
    EXPECT_EQ(f.Artist + f.Album + f.Title + f.Genre + f.Year + f.Comment + f.TrackNo + f.TrackCount, "");
    TagPaste(clip, f);
    EXPECT_EQ(f.Artist + f.Album + f.Title + f.Genre + f.Year + f.Comment + f.TrackNo + f.TrackCount, "ABCDEF\r\nG12");
    // The file name button puts into the title the placeholder that BuildCustomTagRec later
    // replaces with the file's name.
    TagFileNameButton(f);
    EXPECT_EQ(f.Title, "<FILE_NAME>");
}

} // namespace
