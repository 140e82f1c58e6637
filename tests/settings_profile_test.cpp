// Encoder profiles: how stored values fall back, which files are listed and
// in what order, and the colours of a list entry.
#include "settings/profiles.h"
#include "support/ini.h"
#include "testenv.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

using namespace varnello;

namespace {

// Settings as the tests start from them. The controls are set up with default texts, then default
// values are applied with "Auto" as the automatic entry text.
TEncoderSettings Prepared()
{
    TEncoderSettings s;
    PrepareEncoderControls(s, TControlTexts{});
    SetDefaultParams(s, "Auto");
    return s;
}

// Prepends a MAIN section with the program name and version 1.3, which the listing tests require
// of a profile. The main text must end in CRLF if more lines follow.
QByteArray Profile(const QByteArray& main, const QByteArray& rest = {})
{
    return "[MAIN]\r\nAppName=Varnello\r\nAppVer=1.3\r\n" + main + rest;
}

QStringList Names(const std::vector<TProfileInfo>& list)
{
    QStringList names;
    for (const TProfileInfo& p : list)
        names << p.ShortFileName;
    return names;
}

// Packs the channels with red in the lowest byte, green next and blue in bits 16 to 23. For
// example, Rgb(255, 0, 0) is 0x0000FF, and Rgb(39, 126, 222) is 0xDE7E27.
constexpr quint32 Rgb(int r, int g, int b)
{
    return quint32(r) | (quint32(g) << 8) | (quint32(b) << 16);
}

} // namespace

// Every value changed here is put back by SetDefaultParams. The bitrate, sampling and channels
// become automatic, the mode becomes CBR with the "-V 2" preset, and the format becomes MP3 with
// Opus VBR on. The volume becomes 100 and the end time is cleared. Each item list is its value
// list plus one leading automatic entry, which makes 18 bitrate items.
TEST(SettingsProfile, DefaultsAndItemLists)
{
    TEncoderSettings s = Prepared();
    s.AudioBitrate = TAutoNumber::Of(40);
    s.SetVolume(250);
    s.TimeEnd.Checked = true;
    s.TimeEnd.Ms = 5;
    s.OutputFormat = TOutputFormat::Opus;
    s.OpusVbr = false;
    s.cbAfterConversion.SetItemIndex(2);
    SetDefaultParams(s, "Automatisch");
    EXPECT_TRUE(s.AudioBitrate.IsAuto());
    EXPECT_TRUE(s.AudioSampling.IsAuto());
    EXPECT_TRUE(s.AudioChannels.IsAuto());
    EXPECT_EQ(PresetItems().at(s.LamePreset), "-V 2 : 170-210 kbit/s - Standard");
    EXPECT_EQ(s.BitrateMode, TBitrateMode::CBR);
    EXPECT_EQ(s.OutputFormat, TOutputFormat::MP3);
    EXPECT_TRUE(s.OpusVbr);
    EXPECT_EQ(s.cbAfterConversion.ItemIndex, 0);
    EXPECT_EQ(s.Volume, 100);
    EXPECT_FALSE(s.TimeEnd.Checked);
    EXPECT_EQ(s.TimeEnd.Ms, 0);
    EXPECT_EQ(s.AudioTrack, 0);
    EXPECT_EQ(AudioTrackAutoItem(TControlTexts{}), "Auto (first audio track)");
    EXPECT_EQ(PresetItems().at(8), "-V 7 :  80-120 kbit/s");
    EXPECT_EQ(AudioBitrateItems("Auto").size(), 18);
    EXPECT_EQ(AudioBitrateItems("Auto").size(), AudioBitrateValues().size() + 1);
    EXPECT_EQ(AudioSamplingItems("Auto").size(), AudioSamplingValues().size() + 1);
    EXPECT_EQ(AudioChannelsItems("Auto").size(), AudioChannelValues().size() + 1);
    EXPECT_EQ(OutputFormatItems(TControlTexts{}).size(), kOutputFormatCount);
    EXPECT_EQ(s.cbAfterConversion.Count(), 3);
    // The genre list has 149 entries with no duplicates; removeDuplicates returns the number it
    // removed, so 0 proves there were none.
    QStringList genres = GenreItems();
    EXPECT_EQ(genres.size(), 149);
    EXPECT_EQ(genres.first(), "Audiobook");
    EXPECT_EQ(genres.at(1), "Blues");
    EXPECT_EQ(genres.last(), "SynthPop");
    EXPECT_EQ(genres.removeDuplicates(), 0);
}

namespace {
// An automatic-or-number choice as its list would show it: "Auto", the
// value, or "" for nothing selected.
QString Shown(const TAutoNumber& n)
{
    return n.IsAuto() ? QStringLiteral("Auto") : n.IsValue() ? QString::number(n.Value) : QString();
}
} // namespace

// The cases show the fallback for each stored key. An empty bitrate or a sampling of 0 means Auto.
// A value that is trimmed and found in its list is selected. A number not in the list selects
// nothing, shown as "". Text that is not a number stays Auto. A mode outside 0 to 2 becomes 2 and
// a non-numeric mode becomes 0. A preset of 11 or -1 falls back to 3, while 10 is kept. The volume
// is clamped to 1..300. Format names are trimmed and matched without letter case, and an unknown
// name gives MP3.
TEST(SettingsProfile, LoadFallbacks)
{
    struct Case {
        const char* audio;
        const char* bitrate; // selected text, "" for none
        int mode, preset;
        const char* sampling;
        int channels, volume, format; // channels: list item, -1 none
    } cases[] = {
        {"", "Auto", 0, 3, "Auto", 0, 100, 0},
        {"AudioBitrate=192\r\nAudioSampling=44100", "192", 0, 3, "44100", 0, 100, 0},
        {"AudioBitrate=999", "", 0, 3, "Auto", 0, 100, 0},
        {"AudioBitrate=\r\nAudioSampling=0", "Auto", 0, 3, "Auto", 0, 100, 0},
        {"AudioBitrate= 128 \r\nAudioSampling=12345", "128", 0, 3, "", 0, 100, 0},
        {"AudioSampling=loud", "Auto", 0, 3, "Auto", 0, 100, 0},
        {"AudioBitrateMode=7\r\nLamePreset=11", "Auto", 2, 3, "Auto", 0, 100, 0},
        {"AudioBitrateMode=-1\r\nLamePreset=-1", "Auto", 2, 3, "Auto", 0, 100, 0},
        {"AudioBitrateMode=1\r\nLamePreset=10", "Auto", 1, 10, "Auto", 0, 100, 0},
        {"AudioBitrateMode=x\r\nLamePreset=y", "Auto", 0, 3, "Auto", 0, 100, 0},
        {"Volume=500", "Auto", 0, 3, "Auto", 0, 300, 0},
        {"Volume=0", "Auto", 0, 3, "Auto", 0, 1, 0},
        {"Volume=-20\r\nAudioChannels=2", "Auto", 0, 3, "Auto", 2, 1, 0},
        {"AudioChannels=9", "Auto", 0, 3, "Auto", -1, 100, 0},
        {"OutputFormat= WAV ", "Auto", 0, 3, "Auto", 0, 100, 1},
        {"OutputFormat=Extract", "Auto", 0, 3, "Auto", 0, 100, 2},
        {"OutputFormat=aiff", "Auto", 0, 3, "Auto", 0, 100, 0},
        {"OutputFormat=FLAC", "Auto", 0, 3, "Auto", 0, 100, 3},
        {"OutputFormat=opus", "Auto", 0, 3, "Auto", 0, 100, 4},
        {"OutputFormat=AAC", "Auto", 0, 3, "Auto", 0, 100, 5},
        {"OutputFormat=Ogg", "Auto", 0, 3, "Auto", 0, 100, 6},
    };
    for (const Case& c : cases) {
        TEncoderSettings s = Prepared();
        TIniFile ini;
        // Each case is wrapped in an AUDIO section. The keys therefore arrive one per line, and an
        // empty case yields an empty section.
        ini.LoadFromText(QString("[AUDIO]\r\n") + c.audio + "\r\n");
        LoadProfile(ini, s, "Auto");
        EXPECT_EQ(Shown(s.AudioBitrate), c.bitrate) << c.audio;
        EXPECT_EQ(int(s.BitrateMode), c.mode) << c.audio;
        EXPECT_EQ(s.LamePreset, c.preset) << c.audio;
        EXPECT_EQ(Shown(s.AudioSampling), c.sampling) << c.audio;
        EXPECT_EQ(ItemOfAutoNumber(AudioChannelValues(), s.AudioChannels), c.channels) << c.audio;
        EXPECT_EQ(s.Volume, c.volume) << c.audio;
        EXPECT_EQ(int(s.OutputFormat), c.format) << c.audio;
    }
}

// FLAC compression and Vorbis quality are clamped into their ranges, so 13 becomes 12, -1 becomes
// 0, 11 becomes 10 and -4 becomes 0. An Opus bitrate of 65 or an AAC bitrate of 1000 is not
// clamped. Each of those falls back to its default, 128 or 192, just as non-numeric or empty text
// does.
TEST(SettingsProfile, FormatOptionsLoadWithinTheirRanges)
{
    struct Case {
        const char* formats;
        int flac, opus;
        bool vbr;
        int aac, vorbis;
    } cases[] = {
        {"", 5, 128, true, 192, 5},
        {"FlacCompression=12\r\nOpusBitrate=64\r\nOpusVBR=0\r\nAacBitrate=256\r\nVorbisQuality=0", 12, 64, false,
         256, 0},
        {"FlacCompression=13\r\nOpusBitrate=65\r\nAacBitrate=1000\r\nVorbisQuality=11", 12, 128, true, 192, 10},
        {"FlacCompression=-1\r\nOpusBitrate=x\r\nAacBitrate=\r\nVorbisQuality=-4", 0, 128, true, 192, 0},
    };
    for (const Case& c : cases) {
        TEncoderSettings s = Prepared();
        TIniFile ini;
        ini.LoadFromText(QString("[FORMATS]\r\n") + c.formats + "\r\n");
        LoadProfile(ini, s, "Auto");
        EXPECT_EQ(s.FlacCompression, c.flac) << c.formats;
        EXPECT_EQ(s.OpusBitrate, c.opus) << c.formats;
        EXPECT_EQ(s.OpusVbr, c.vbr) << c.formats;
        EXPECT_EQ(s.AacBitrate, c.aac) << c.formats;
        EXPECT_EQ(s.VorbisQuality, c.vorbis) << c.formats;
    }
}

// Loading an empty file changes nothing. Keys that are absent leave each current value in place,
// unlike SetDefaultParams, which resets them.
TEST(SettingsProfile, MissingKeysKeepTheCurrentState)
{
    TEncoderSettings s = Prepared();
    s.OutputFormat = TOutputFormat(1);
    s.AudioBitrate = TAutoNumber::Of(256);
    s.BitrateMode = TBitrateMode(1);
    s.AudioSampling = TAutoNumber::Of(22050);
    s.SetVolume(40);
    s.TimeStart.Checked = true;
    s.TimeStart.S = 12;
    s.VorbisQuality = 8;
    TIniFile empty;
    LoadProfile(empty, s, "Auto");
    EXPECT_EQ(int(s.OutputFormat), 1);
    EXPECT_EQ(Shown(s.AudioBitrate), "256");
    EXPECT_EQ(int(s.BitrateMode), 1);
    EXPECT_EQ(Shown(s.AudioSampling), "22050");
    EXPECT_EQ(s.Volume, 40);
    EXPECT_TRUE(s.TimeStart.Checked);
    EXPECT_EQ(s.TimeStart.S, 12);
    EXPECT_EQ(s.VorbisQuality, 8);
}

TEST(SettingsProfile, RoundTripAndKeptKeys)
{
    testenv::TempDir dir;
    // The file already holds a display name, a sort index and an extra section before saving. The
    // later checks show that saving keeps them.
    const QString file = dir.write("p.ini", "[MAIN]\r\nDisplayName=Mine\r\nSortIndex=4\r\n[EXTRA]\r\nx=y\r\n");
    TEncoderSettings s = Prepared();
    s.OutputFormat = TOutputFormat(2);
    s.AudioBitrate = TAutoNumber::Of(320);
    s.BitrateMode = TBitrateMode(1);
    s.LamePreset = 7;
    s.AudioSampling = TAutoNumber::Of(48000);
    s.AudioChannels = TAutoNumber::Of(2);
    s.SetVolume(175);
    s.TimeStart = {true, 1, 2, 3, 4};
    // The end time has minutes of 60. It comes back unchanged, so times are stored field by field
    // and not normalised.
    s.TimeEnd = {true, 10, 60, 59, 999};
    ASSERT_TRUE(SaveProfile(file, s, "user", "-997"));

    TEncoderSettings back = Prepared();
    ASSERT_TRUE(LoadProfile(file, back, "Auto"));
    EXPECT_EQ(int(back.OutputFormat), 2);
    EXPECT_EQ(Shown(back.AudioBitrate), "320");
    EXPECT_EQ(int(back.BitrateMode), 1);
    EXPECT_EQ(back.LamePreset, 7);
    EXPECT_EQ(Shown(back.AudioSampling), "48000");
    EXPECT_EQ(back.AudioChannels, TAutoNumber::Of(2));
    EXPECT_EQ(back.Volume, 175);
    EXPECT_TRUE(back.TimeStart.Checked);
    EXPECT_EQ(back.TimeStart.H, 1);
    EXPECT_EQ(back.TimeStart.Ms, 4);
    EXPECT_TRUE(back.TimeEnd.Checked);
    EXPECT_EQ(back.TimeEnd.M, 60);
    EXPECT_EQ(back.TimeEnd.Ms, 999);

    TIniFile ini;
    ASSERT_TRUE(ini.LoadFromFile(file));
    EXPECT_EQ(ini.ReadString("MAIN", "DisplayName", ""), "Mine");
    EXPECT_EQ(ini.ReadString("MAIN", "SortIndex", ""), "4");
    EXPECT_EQ(ini.ReadString("EXTRA", "x", ""), "y");
    // Format 2 is written under the name "extract", and saving adds no ProfileType key to MAIN.
    EXPECT_EQ(ini.ReadString("AUDIO", "OutputFormat", ""), "extract");
    EXPECT_FALSE(ini.ValueExists("MAIN", "ProfileType"));

    // "Auto" is written as empty bitrate and "0" sampling, and loads as "Auto" again.
    TEncoderSettings autoSettings = Prepared();
    const QString autoFile = dir.file("auto.ini");
    ASSERT_TRUE(SaveProfile(autoFile, autoSettings));
    TIniFile autoIni;
    ASSERT_TRUE(autoIni.LoadFromFile(autoFile));
    EXPECT_EQ(autoIni.ReadString("AUDIO", "AudioBitrate", "x"), "");
    EXPECT_EQ(autoIni.ReadString("AUDIO", "AudioSampling", "x"), "0");
    // An all-automatic profile writes exactly these seven AUDIO keys, in this order.
    EXPECT_EQ(autoIni.Keys("AUDIO"), (QStringList{"OutputFormat", "AudioBitrate", "AudioBitrateMode", "LamePreset",
                                                  "AudioSampling", "AudioChannels", "Volume"}));
    // The sampling is set to a number first, so the check below proves that loading the saved "0"
    // turns it back to Auto, rather than merely leaving an earlier value in place.
    back.AudioSampling = TAutoNumber::Of(12000);
    ASSERT_TRUE(LoadProfile(autoFile, back, "Auto"));
    EXPECT_TRUE(back.AudioSampling.IsAuto());
    EXPECT_TRUE(back.AudioBitrate.IsAuto());

    EXPECT_FALSE(LoadProfile(dir.file("missing.ini"), back, "Auto"));

    // A profile far too big to be read at start-up is not saved over either:
    // the defaults it loaded would replace the user's values.
    QByteArray huge = "[AUDIO]\r\nVolume=175\r\n[JUNK]\r\n";
    // Filler lines make the file at least 20 MiB. Saving must then report false and leave the file
    // at its original size.
    while (huge.size() < 20 * 1024 * 1024)
        huge += "Filler=0123456789012345678901234567890123456789012345678901234567890123456789\r\n";
    const QString hugeFile = dir.write("huge.ini", huge);
    EXPECT_FALSE(SaveProfile(hugeFile, autoSettings));
    EXPECT_EQ(QFileInfo(hugeFile).size(), huge.size());
}

// Profiles as earlier builds wrote them: loading and saving again gives
// every stored key back with the same value, so a profile keeps its meaning.
TEST(SettingsProfile, StoredProfilesRoundTripUnchanged)
{
    const char* profiles[] = {
        "[AUDIO]\r\nOutputFormat=MP3\r\nAudioBitrate=\r\nAudioBitrateMode=0\r\nLamePreset=3\r\nAudioSampling=0\r\n"
        "AudioChannels=0\r\nVolume=100\r\n[ADDITIONAL]\r\nTimeStart=0\r\nTimeStartH=0\r\nTimeStartM=0\r\n"
        "TimeStartS=0\r\nTimeStartMs=0\r\nTimeEnd=0\r\nTimeEndH=0\r\nTimeEndM=0\r\nTimeEndS=0\r\nTimeEndMs=0\r\n",
        "[AUDIO]\r\nOutputFormat=WAV\r\nAudioBitrate=224\r\nAudioBitrateMode=1\r\nLamePreset=0\r\n"
        "AudioSampling=22050\r\nAudioChannels=1\r\nVolume=1\r\n[ADDITIONAL]\r\nTimeStart=1\r\nTimeStartH=10\r\n"
        "TimeStartM=60\r\nTimeStartS=60\r\nTimeStartMs=999\r\nTimeEnd=1\r\nTimeEndH=0\r\nTimeEndM=0\r\n"
        "TimeEndS=1\r\nTimeEndMs=1\r\n",
        "[AUDIO]\r\nOutputFormat=extract\r\nAudioBitrate=8\r\nAudioBitrateMode=2\r\nLamePreset=10\r\n"
        "AudioSampling=8000\r\nAudioChannels=2\r\nVolume=300\r\n",
        "[AUDIO]\r\nOutputFormat=OPUS\r\nAudioBitrate=320\r\nAudioChannels=-1\r\n[FORMATS]\r\nFlacCompression=0\r\n"
        "OpusBitrate=256\r\nOpusVBR=0\r\nAacBitrate=64\r\nVorbisQuality=10\r\n",
    };
    // Each stored text is loaded, saved into a new in-memory file and compared key by key. A key
    // that saving drops reads as "<missing>" and fails the comparison.
    for (const char* text : profiles) {
        TIniFile stored;
        stored.LoadFromText(QString::fromLatin1(text));
        TEncoderSettings s = Prepared();
        LoadProfile(stored, s, "Auto");
        TIniFile again;
        SaveProfile(again, s);
        for (const QString& section : stored.Sections())
            for (const QString& key : stored.Keys(section))
                EXPECT_EQ(again.ReadString(section, key, "<missing>"), stored.ReadString(section, key, ""))
                    << text << " " << qPrintable(section + "/" + key);
        // The settings read back from what was written are the same settings.
        TEncoderSettings back = Prepared();
        // A second load of the saved file must give the same settings. This checks that the
        // written form reads back to the same values, and not only that the keys match.
        LoadProfile(again, back, "Auto");
        EXPECT_EQ(back.OutputFormat, s.OutputFormat);
        EXPECT_EQ(back.AudioBitrate, s.AudioBitrate);
        EXPECT_EQ(back.AudioSampling, s.AudioSampling);
        EXPECT_EQ(back.AudioChannels, s.AudioChannels);
        EXPECT_EQ(back.TimeStart, s.TimeStart);
        EXPECT_EQ(back.TimeEnd, s.TimeEnd);
        EXPECT_EQ(back.OpusBitrate, s.OpusBitrate);
        EXPECT_EQ(back.OpusVbr, s.OpusVbr);
    }
    // Every format keeps its name; the historic three keep their spelling.
    const char* names[] = {"MP3", "WAV", "extract", "FLAC", "OPUS", "AAC", "OGG"};
    // The name table is indexed by format number, so names and numbers convert both ways for every
    // format.
    for (int f = 0; f < kOutputFormatCount; ++f) {
        EXPECT_EQ(OutputFormatName(TOutputFormat(f)), names[f]);
        EXPECT_EQ(OutputFormatOfName(names[f]), TOutputFormat(f));
    }
}

// A file is listed only if its MAIN section names this program, matched without letter case in
// section, key and value, and gives version 1.3 exactly. Version 1.2, a missing version, binary
// bytes and an empty file are all refused. A file that cannot be opened is refused as well, and
// the list stays empty.
TEST(SettingsProfile, OnlyProfilesOfThisProgramAreListed)
{
    struct Case {
        const char* name;
        QByteArray content;
        bool listed;
    } cases[] = {
        {"ok.ini", Profile(""), true},
        {"case.ini", "[main]\r\nappname=VARNELLO\r\nappver=1.3\r\n", true},
        {"other.ini", "[MAIN]\r\nAppName=Other\r\nAppVer=1.3\r\n", false},
        {"older.ini", "[MAIN]\r\nAppName=Varnello\r\nAppVer=1.2\r\n", false},
        {"nover.ini", "[MAIN]\r\nAppName=Varnello\r\n", false},
        {"binary.ini", QByteArray("\x00\x01\xFF\xFE\x00", 5), false},
        {"empty.ini", QByteArray(), false},
    };
    for (const Case& c : cases) {
        testenv::TempDir dir;
        std::vector<TProfileInfo> list;
        EXPECT_EQ(AP_AddProfile(dir.write(c.name, c.content), list), c.listed) << c.name;
        EXPECT_EQ(list.size(), c.listed ? 1u : 0u) << c.name;
    }
    std::vector<TProfileInfo> list;
    EXPECT_FALSE(AP_AddProfile("/no/such/file.ini", list));
}

// An empty or missing DisplayName falls back to the file name without its last ".ini", so
// "my.best.ini" shows as "my.best". A sort index that does not read as a number, such as "2,5",
// "abc" or "nan", becomes -1. Colours are read from "#RRGGBB", "$" followed by the packed hex
// value, or "r,g,b". Any other form, including "#FFF", leaves white.
TEST(SettingsProfile, EntryFields)
{
    struct Case {
        const char* file;
        const char* main;
        const char* displayName;
        double sortIndex;
        quint32 bg, font;
    } cases[] = {
        {"plain.ini", "", "plain", -1, 0xFFFFFF, 0xFFFFFF},
        {"my.best.ini", "DisplayName=\r\nSortIndex=2.5", "my.best", 2.5, 0xFFFFFF, 0xFFFFFF},
        {"a.ini", "DisplayName=Line one\\nLine two\r\nSortIndex=2,5", "Line one\\nLine two", -1, 0xFFFFFF, 0xFFFFFF},
        {"b.ini", "SortIndex=abc\r\nBgColor=#FF0000\r\nFontColor=0,0,0", "b", -1, Rgb(255, 0, 0), 0},
        {"c.ini", "SortIndex=nan\r\nBgColor=red\r\nFontColor=", "c", -1, 0xFFFFFF, 0xFFFFFF},
        {"d.ini", "SortIndex=-3\r\nBgColor=$0000FF\r\nFontColor=#FFF", "d", -3, Rgb(255, 0, 0), 0xFFFFFF},
    };
    for (const Case& c : cases) {
        testenv::TempDir dir;
        std::vector<TProfileInfo> list;
        ASSERT_TRUE(AP_AddProfile(dir.write(c.file, Profile(QByteArray(c.main) + "\r\n")), list)) << c.file;
        EXPECT_EQ(list[0].ShortFileName, c.file);
        EXPECT_EQ(list[0].DisplayName, c.displayName) << c.file;
        EXPECT_EQ(list[0].SortIndex, c.sortIndex) << c.file;
        EXPECT_EQ(list[0].BgColor, c.bg) << c.file;
        EXPECT_EQ(list[0].FontColor, c.font) << c.file;
    }
    // Expansion turns the two-character "\n" into CRLF and "\t" into a tab. Entry fields keep the
    // escapes unexpanded.
    EXPECT_EQ(ExpandProfileDisplayName("MP3\\n320\\tkbit/s"), "MP3\r\n320\tkbit/s");
}

// Files are ordered by numeric sort index. A missing index counts as -1, so "b.ini" falls between
// -5 and 3. Entries with equal keys do not keep file order, and the expected orders pin what the
// sort produces for them.
TEST(SettingsProfile, ListOrder)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> files; // name, SortIndex ("" for none)
        QStringList expected;
    } cases[] = {
        {"numeric, not textual", {{"a.ini", "10"}, {"b.ini", "2.5"}, {"c.ini", "2"}}, {"c.ini", "b.ini", "a.ini"}},
        {"two without index swap", {{"a.ini", ""}, {"b.ini", ""}}, {"b.ini", "a.ini"}},
        {"three equal reverse", {{"a.ini", "1"}, {"b.ini", "1"}, {"c.ini", "1"}}, {"c.ini", "b.ini", "a.ini"}},
        {"names sorted without case first",
         {{"B.ini", "5"}, {"a.ini", "5"}, {"C.ini", "0"}},
         {"C.ini", "B.ini", "a.ini"}},
        {"mixed",
         {{"a.ini", "3"}, {"b.ini", ""}, {"c.ini", "3"}, {"d.ini", "-5"}},
         {"d.ini", "b.ini", "a.ini", "c.ini"}},
    };
    for (const Case& c : cases) {
        testenv::TempDir dir;
        for (const auto& [name, index] : c.files)
            dir.write(name, Profile(QByteArray(*index ? "SortIndex=" : "") + index + "\r\n"));
        // The last-session file, here given the lowest index, is not listed. Neither are files
        // without ".ini", a folder named like a profile, or profiles in subfolders.
        dir.write("__Last.ini", Profile("SortIndex=-100\r\n"));
        dir.write("notes.txt", "x");
        dir.mkdir("sub.ini");
        dir.write("sub/deep.ini", Profile(""));
        const auto list = GetProfiles(dir.path(), dir.file("__Last.ini"));
        EXPECT_EQ(Names(list), c.expected) << c.what;
    }
    // Direct check of the sort on equal keys: the quicksort's own order.
    std::vector<TProfileInfo> five(5);
    for (int i = 0; i < 5; ++i)
        five[size_t(i)].ShortFileName = QString::number(i);
    SortProfiles(five);
    EXPECT_EQ(Names(five), (QStringList{"3", "4", "2", "0", "1"}));
    // A folder that does not exist yields an empty list.
    EXPECT_TRUE(GetProfiles(testenv::TempDir().file("none"), "").empty());
}

TEST(SettingsProfile, ComboItemsAndChoices)
{
    std::vector<TProfileInfo> list(2);
    list[0].ShortFileName = "x.ini";
    list[0].DisplayName = "Two\\nlines";
    list[1].ShortFileName = "y.ini";
    list[1].DisplayName = "Y";
    // Two fixed entries, the last session and the defaults, come before the profiles, and each
    // display name is shown with its escapes expanded.
    EXPECT_EQ(ProfileComboItems(list, "Last", "Default"), (QStringList{"Last", "Default", "Two\r\nlines", "Y"}));

    struct Case {
        int item;
        TProfileChoice::Kind kind;
        const char* file;
    } cases[] = {
        {0, TProfileChoice::LastSession, "/p/__Last.ini"}, {1, TProfileChoice::Defaults, ""},
        {2, TProfileChoice::ProfileFile, "/p/x.ini"},      {3, TProfileChoice::ProfileFile, "/p/y.ini"},
        {9, TProfileChoice::ProfileFile, "/p/x.ini"},
    };
    // Item 0 chooses the last-session file and item 1 the defaults. Item n from 2 upward chooses
    // profile n - 2 in the profile folder. Item 9 lies beyond the list and falls back to the first
    // profile. With no profiles, item 2 chooses nothing.
    for (const Case& c : cases) {
        const TProfileChoice got = ProfileForComboItem(c.item, list, "/p", "/p/__Last.ini");
        EXPECT_EQ(got.kind, c.kind) << c.item;
        EXPECT_EQ(got.FileName, c.file) << c.item;
    }
    EXPECT_EQ(ProfileForComboItem(2, {}, "/p", "/p/__Last.ini").kind, TProfileChoice::Nothing);
}

// The result is a combo item number. A file already in the list gets its list position plus 2, for
// the two fixed entries, so "Mine.ini" at position 1 gives 3. A new file in the profile folder
// gives 0, and a file outside it gives -1. A trailing "/" on the folder makes no difference.
TEST(SettingsProfile, SelectionAfterSave)
{
    testenv::TempDir dir;
    const QString profiles = dir.mkdir("profiles");
    std::vector<TProfileInfo> list(2);
    list[0].ShortFileName = "a.ini";
    list[1].ShortFileName = "Mine.ini";
    EXPECT_EQ(SelectionAfterSave(profiles + "/Mine.ini", profiles, list), 3);
    EXPECT_EQ(SelectionAfterSave(profiles + "/a.ini", profiles + "/", list), 2);
    EXPECT_EQ(SelectionAfterSave(profiles + "/new.ini", profiles, list), 0);
    EXPECT_EQ(SelectionAfterSave(dir.file("elsewhere/a.ini"), profiles, list), -1);
    // Names and folders differing in letter case are other files.
    EXPECT_EQ(SelectionAfterSave(profiles + "/mine.INI", profiles, list), 0);
    // A folder whose name differs only in letter case counts as outside the profile folder.
    EXPECT_EQ(SelectionAfterSave(dir.mkdir("Profiles") + "/a.ini", profiles, list), -1);
}

// The cases show that entries 0 and 1 ignore the profile's colours, while a selected entry takes
// the selection colour. The styles "Luna" and "Silver" use a white background with the text colour
// passed in as the last argument. The dark styles reduce each channel. For "Carbon", Rgb(100, 200,
// 50) becomes 90, 180 and 45, which is 10 % less. The name " jet " still counts as dark despite
// its blanks: 91 reduced by 10 % is 81.9, which gives 82.
TEST(SettingsProfile, EntryColours)
{
    const quint32 white = 0xFFFFFF;
    const quint32 black = 0;
    struct Case {
        const char* style;
        int item;
        quint32 bg, font; // profile colours
        bool selected;
        quint32 expectedBg, expectedText;
    } cases[] = {
        {"Windows", 0, white, white, false, Rgb(91, 91, 91), white},
        {"Windows", 2, Rgb(255, 0, 0), white, false, Rgb(255, 0, 0), white},
        {"Windows", 2, black, black, false, Rgb(51, 51, 51), Rgb(230, 230, 230)},
        {"Windows", 1, Rgb(255, 0, 0), black, false, Rgb(91, 91, 91), white}, // fixed entries keep the defaults
        {"Windows", 2, Rgb(255, 0, 0), white, true, Rgb(39, 126, 222), white},
        {"Luna", 0, white, white, false, white, Rgb(1, 2, 3)},
        {"Silver", 2, white, white, false, white, Rgb(1, 2, 3)},
        {"Auric", 0, white, white, false, Rgb(57, 57, 57), Rgb(220, 220, 220)}, // dark: -10 %
        {"Carbon", 2, Rgb(100, 200, 50), black, false, Rgb(90, 180, 45), black},
        {"Charcoal Dark Slate", 0, white, white, false, Rgb(32, 32, 32), Rgb(220, 220, 220)},
        {"Cobalt XEMedia", 0, white, white, false, Rgb(3, 6, 11), white}, // -26 %
        {"TabletDark", 0, white, white, true, Rgb(29, 94, 165), white},   // selection darkened too
        {"Tablet Dark", 0, white, white, false, Rgb(91, 91, 91), white},  // key TABLET: not dark
        {"Glow", 2, Rgb(200, 200, 200), Rgb(200, 200, 200), false, Rgb(46, 46, 46), Rgb(230, 230, 230)},
        {" jet ", 0, white, white, false, Rgb(82, 82, 82), white},
    };
    for (const Case& c : cases) {
        TProfileInfo p;
        p.BgColor = c.bg;
        p.FontColor = c.font;
        const TProfileItemColors got = ProfileItemColors(c.style, c.item, &p, c.selected, Rgb(1, 2, 3));
        EXPECT_EQ(got.Background, c.expectedBg) << c.style << " item " << c.item;
        EXPECT_EQ(got.Text, c.expectedText) << c.style << " item " << c.item;
    }
}

TEST(SettingsProfile, EntryLook)
{
    // An unselected entry has its gradient and separator derived from its background by
    // ChangeColorBrightness with the arguments shown. A selected entry takes the selection colour
    // at the top and derives the bottom from it.
    const TProfileItemLook plain = ProfileItemLook("Windows", 0, nullptr, false);
    EXPECT_EQ(plain.GradientBottom, Rgb(91, 91, 91));
    EXPECT_EQ(plain.GradientTop, ChangeColorBrightness(Rgb(91, 91, 91), 4, true));
    EXPECT_EQ(plain.Separator, ChangeColorBrightness(Rgb(91, 91, 91), 6, false));
    EXPECT_FALSE(plain.Bold);
    const TProfileItemLook selected = ProfileItemLook("Windows", 3, nullptr, true);
    EXPECT_EQ(selected.GradientTop, Rgb(39, 126, 222));
    EXPECT_EQ(selected.GradientBottom, ChangeColorBrightness(Rgb(39, 126, 222), 15, false));
    EXPECT_TRUE(ProfileItemLook("Luna", 1, nullptr, false).Bold); // "Default encoder settings"
}

// The profiles shipped with the program: every one is listed (a profile of
// this program and version) in the order of its list, and loaded over
// settings far from it, it gives what its name promises.
TEST(SettingsProfile, ShippedProfilesGiveWhatTheirNamesPromise)
{
    // The shipped profiles folder is found through VARNELLO_SOURCE_DIR. The listed order must
    // match the order of the cases below. The count check also ensures the folder holds no other
    // ".ini" file that would escape these checks.
    const QString dir = QStringLiteral(VARNELLO_SOURCE_DIR "/profiles");
    struct Case {
        const char* file;
        TOutputFormat format;
        std::function<bool(const TEncoderSettings&)> rate;
        TAutoNumber channels;
        bool loudness;
    };
    const Case cases[] = {
        {"MP3-320.ini", TOutputFormat::MP3,
         [](const TEncoderSettings& s) {
             return s.BitrateMode == TBitrateMode::CBR && s.AudioBitrate == TAutoNumber::Of(320);
         },
         TAutoNumber::Automatic(), false},
        {"MP3-VBR-V2.ini", TOutputFormat::MP3,
         [](const TEncoderSettings& s) {
             return s.BitrateMode == TBitrateMode::Preset && PresetItems().value(s.LamePreset).startsWith("-V 2 ");
         },
         TAutoNumber::Automatic(), false},
        {"AAC-256.ini", TOutputFormat::AAC, [](const TEncoderSettings& s) { return s.AacBitrate == 256; },
         TAutoNumber::Automatic(), false},
        {"Opus-96-music.ini", TOutputFormat::Opus,
         [](const TEncoderSettings& s) { return s.OpusBitrate == 96 && s.OpusVbr; }, TAutoNumber::Automatic(), false},
        {"Opus-48-speech.ini", TOutputFormat::Opus,
         [](const TEncoderSettings& s) { return s.OpusBitrate == 48 && s.OpusVbr; }, TAutoNumber::Of(1), true},
        {"FLAC-lossless.ini", TOutputFormat::FLAC, [](const TEncoderSettings&) { return true; },
         TAutoNumber::Automatic(), false},
    };
    QStringList order;
    for (const Case& c : cases)
        order << c.file;
    const std::vector<TProfileInfo> listed = GetProfiles(dir, dir + "/__Last.ini");
    EXPECT_EQ(Names(listed), order);
    EXPECT_EQ(QDir(dir).entryList({"*.ini"}, QDir::Files).size(), qsizetype(std::size(cases)));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Every value a profile should set starts far from its target, and loudness normalisation
        // starts opposite to what the case expects. Each expectation can then pass only if the
        // profile file sets that value itself.
        TEncoderSettings s = Prepared();
        s.OutputFormat = TOutputFormat::WAV;
        s.BitrateMode = TBitrateMode::ABR;
        s.AudioBitrate = TAutoNumber::Of(96);
        s.LamePreset = 8;
        s.AudioSampling = TAutoNumber::Of(22050);
        s.AudioChannels = TAutoNumber::Of(2);
        s.Volume = 150;
        s.OpusBitrate = 256;
        s.OpusVbr = false;
        s.AacBitrate = 64;
        s.NormalizeLoudness = !c.loudness;
        s.LoudnessTarget = -23;
        ASSERT_TRUE(LoadProfile(dir + "/" + c.file, s, "Auto"));
        EXPECT_EQ(s.OutputFormat, c.format);
        EXPECT_TRUE(c.rate(s));
        EXPECT_EQ(s.AudioChannels, c.channels);
        EXPECT_TRUE(s.AudioSampling.IsAuto());
        EXPECT_EQ(s.Volume, 100);
        EXPECT_EQ(s.NormalizeLoudness, c.loudness);
        if (c.loudness)
            EXPECT_EQ(s.LoudnessTarget, kLoudnessListening);
    }
}

TEST(SettingsProfile, SaveIntoMissingFolderFails)
{
    testenv::TempDir dir;
    // Saving into a folder that does not exist reports false.
    EXPECT_FALSE(SaveProfile(dir.file("no/such/dir/p.ini"), Prepared()));
}
