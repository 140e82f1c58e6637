/*
 * Supplies the choice lists the encoder panel shows and converts between list items and typed
 * settings. Each list of numbers pairs with a values list whose entry k - 1 stands for item k,
 * item 0 being the automatic entry; AutoNumberOfItem, ItemOfAutoNumber and AutoNumberOfValue rely
 * on that pairing. The audio track and loudness lists map items to settings in both directions.
 * PrepareEncoderControls fills the after-conversion list before SetDefaultParams resets everything
 * else, because the reset keeps only that list.
 */
#include "settings/encodersettings.h"

namespace varnello {

// The order must match TOutputFormat, since a format is stored as its item index; only the
// stream-copy entry comes from the string table, so it is the only one that changes with the
// language.
QStringList OutputFormatItems(const TControlTexts& texts)
{
    return {QStringLiteral("MP3 - MPEG-1 Layer 3"),
            QStringLiteral("WAV - Uncompressed audio"),
            texts.ExtractAudioStream,
            QStringLiteral("FLAC - Free Lossless Audio Codec"),
            QStringLiteral("Opus - Opus audio (.opus)"),
            QStringLiteral("AAC - Advanced Audio Coding (.m4a)"),
            QStringLiteral("OGG - Ogg Vorbis")};
}

// Item k (k >= 1) must show AudioBitrateValues()[k - 1]; adding a bitrate means adding it to both
// lists at the same position.
QStringList AudioBitrateItems(const QString& autoText)
{
    return {autoText, "8",  "16",  "24",  "32",  "40",  "48",  "56",  "64",
            "80",     "96", "112", "128", "160", "192", "224", "256", "320"};
}

QStringList BitrateModeItems()
{
    return {"CBR", "ABR", "VBR - LAME preset"};
}

QStringList PresetItems()
{
    return {"320 kbit/s CBR - Insane", "-V 0 : 220-260 kbit/s - Extreme",
            "-V 1 : 190-250 kbit/s",   "-V 2 : 170-210 kbit/s - Standard",
            "-V 3 : 150-195 kbit/s",   "-V 4 : 140-185 kbit/s - Medium",
            "-V 5 : 120-150 kbit/s",   "-V 6 : 100-130 kbit/s",
            "-V 7 :  80-120 kbit/s",   "-V 8 :  70-105 kbit/s",
            "-V 9 :  45-85 kbit/s"};
}

// Kept in step with AudioSamplingValues(): item 8, "44100", stands for values[7].
QStringList AudioSamplingItems(const QString& autoText)
{
    return {autoText, "8000", "11025", "12000", "16000", "22050", "24000", "32000", "44100", "48000"};
}

// Item 1 stands for one channel and item 2 for two, matching AudioChannelValues().
QStringList AudioChannelsItems(const QString& autoText)
{
    return {autoText, "1 - Mono", "2 - Stereo"};
}

QString AudioTrackAutoItem(const TControlTexts& texts)
{
    return texts.Auto + " " + texts.FirstAudioTrack;
}

// The last item is "All audio tracks" and item k below it is stream k. With itemCount 4
// (automatic, two streams, all): AllAudioTracks gives 3, AudioTrack 2 gives 2, and AudioTrack 3
// gives -1 because the list holds no such stream.
int AudioTrackItemOf(const TEncoderSettings& s, int itemCount)
{
    const int all = itemCount - 1;
    return s.AllAudioTracks ? all : s.AudioTrack < all ? s.AudioTrack : -1;
}

void ChooseAudioTrackItem(TEncoderSettings& s, int item, int itemCount)
{
    // A list of a single item has no "all" entry, so item 0 there still means the first stream.
    s.AllAudioTracks = itemCount > 1 && item == itemCount - 1;
    // qMax turns "nothing selected" (-1) into the first stream; choosing "all" resets the track to
    // 0.
    s.AudioTrack = s.AllAudioTracks ? 0 : qMax(0, item);
}

int LoudnessPresetOfTarget(int lufs)
{
    // Any target other than the two presets, including an in-range one such as -14, selects the
    // custom item 2.
    return lufs == kLoudnessListening ? 0 : lufs == kLoudnessBroadcast ? 1 : 2;
}

std::optional<int> LoudnessTargetOfPreset(int item)
{
    if (item == 0)
        return kLoudnessListening;
    if (item == 1)
        return kLoudnessBroadcast;
    // Item 2 and any other index leave the target to the caller's own value.
    return std::nullopt;
}

QStringList MP3TagsToWriteItems()
{
    return {"ID3v1 & ID3v2", "ID3v2", "ID3v1"};
}

QStringList AACTagsToWriteItems()
{
    return {"APEv2", "ID3v2", "APEv2 & ID3v2"};
}

QStringList GenreItems()
{
    return {"Audiobook",
            "Blues",
            "Classic Rock",
            "Country",
            "Dance",
            "Disco",
            "Funk",
            "Grunge",
            "Hip-Hop",
            "Jazz",
            "Metal",
            "New Age",
            "Oldies",
            "Other",
            "Pop",
            "R&B",
            "Rap",
            "Reggae",
            "Rock",
            "Techno",
            "Industrial",
            "Alternative",
            "Ska",
            "Death Metal",
            "Pranks",
            "Soundtrack",
            "Euro-Techno",
            "Ambient",
            "Trip-Hop",
            "Vocal",
            "Jazz+Funk",
            "Fusion",
            "Trance",
            "Classical",
            "Instrumental",
            "Acid",
            "House",
            "Game",
            "Sound Clip",
            "Gospel",
            "Noise",
            "AlternRock",
            "Bass",
            "Soul",
            "Punk",
            "Space",
            "Meditative",
            "Instrumental Pop",
            "Instrumental Rock",
            "Ethnic",
            "Gothic",
            "Darkwave",
            "Techno-Industrial",
            "Electronic",
            "Pop-Folk",
            "Eurodance",
            "Dream",
            "Southern Rock",
            "Comedy",
            "Cult",
            "Gangsta",
            "Top 40",
            "Christian Rap",
            "Pop/Funk",
            "Jungle",
            "Native American",
            "Cabaret",
            "New Wave",
            "Psychedelic",
            "Rave",
            "Showtunes",
            "Trailer",
            "Lo-Fi",
            "Tribal",
            "Acid Punk",
            "Acid Jazz",
            "Polka",
            "Retro",
            "Musical",
            "Rock & Roll",
            "Hard Rock",
            "Folk",
            "Folk-Rock",
            "National Folk",
            "Swing",
            "Fast Fusion",
            "Bebob",
            "Latin",
            "Revival",
            "Celtic",
            "Bluegrass",
            "Avantgarde",
            "Gothic Rock",
            "Progressive Rock",
            "Psychedelic Rock",
            "Symphonic Rock",
            "Slow Rock",
            "Big Band",
            "Chorus",
            "Easy Listening",
            "Acoustic",
            "Humour",
            "Speech",
            "Chanson",
            "Opera",
            "Chamber Music",
            "Sonata",
            "Symphony",
            "Booty Bass",
            "Primus",
            "Porn Groove",
            "Satire",
            "Slow Jam",
            "Club",
            "Tango",
            "Samba",
            "Folklore",
            "Ballad",
            "Power Ballad",
            "Rhythmic Soul",
            "Freestyle",
            "Duet",
            "Punk Rock",
            "Drum Solo",
            "A capella",
            "Euro-House",
            "Dance Hall",
            "Goa",
            "Drum & Bass",
            "Club-House",
            "Hardcore",
            "Terror",
            "Indie",
            "BritPop",
            "Negerpunk",
            "Polsk Punk",
            "Beat",
            "Christian Gangsta Rap",
            "Heavy Metal",
            "Black Metal",
            "Crossover",
            "Contemporary Christian",
            "Christian Rock",
            "Merengue",
            "Salsa",
            "Trash Metal",
            "Anime",
            "JPop",
            "SynthPop"};
}

void TTimeOffset::Set(int h, int m, int s, int ms)
{
    // Out-of-range parts are clamped, not carried: Set(12, 75, -1, 1500) gives 10 h, 60 min, 0 s,
    // 999 ms.
    H = qBound(0, h, 10);
    M = qBound(0, m, 60);
    S = qBound(0, s, 60);
    Ms = qBound(0, ms, 999);
}

std::chrono::milliseconds TTimeOffset::Duration() const
{
    using namespace std::chrono;
    // The parts are summed as entered, so H = 1 and M = 60 give two hours, 7,200,000 ms.
    return hours(H) + minutes(M) + seconds(S) + milliseconds(Ms);
}

QList<int> AudioBitrateValues()
{
    return {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
}

QList<int> AudioSamplingValues()
{
    return {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
}

QList<int> AudioChannelValues()
{
    return {1, 2};
}

QList<int> OpusBitrateValues()
{
    return {16, 24, 32, 48, 64, 96, 112, 128, 160, 192, 256};
}

QList<int> AacBitrateValues()
{
    return {64, 96, 128, 160, 192, 224, 256, 320};
}

// For the bitrate lists, item 13 returns Of(values[12]), which is 160; item -1 or item 18 and
// beyond return None.
TAutoNumber AutoNumberOfItem(const QList<int>& values, int itemIndex)
{
    if (itemIndex == 0)
        return TAutoNumber::Automatic();
    if (itemIndex < 1 || itemIndex > values.size())
        return TAutoNumber::None();
    return TAutoNumber::Of(values.at(itemIndex - 1));
}

// Inverse of AutoNumberOfItem: 128 is at values[11], so it gives item 12. An unset number or a
// value the list lacks gives -1, which leaves the combo box with nothing selected.
int ItemOfAutoNumber(const QList<int>& values, const TAutoNumber& n)
{
    if (n.IsAuto())
        return 0;
    const qsizetype at = n.IsValue() ? values.indexOf(n.Value) : -1;
    return at >= 0 ? int(at) + 1 : -1;
}

TAutoNumber AutoNumberOfValue(const QList<int>& values, int value)
{
    // A stored 150 kbit/s, which the list does not offer, becomes None instead of the nearest
    // bitrate.
    return values.contains(value) ? TAutoNumber::Of(value) : TAutoNumber::None();
}

void PrepareEncoderControls(TEncoderSettings& s, const TControlTexts& texts)
{
    // The list must be filled first: SetDefaultParams keeps only this list, and with an empty list
    // its SetItemIndex(0) would select nothing.
    s.cbAfterConversion.Items = texts.AfterConversion;
    SetDefaultParams(s, texts.Auto);
}

void SetDefaultParams(TEncoderSettings& s, const QString& autoText)
{
    Q_UNUSED(autoText);
    // A freshly constructed record carries every default through its field initializers, so a new
    // field is reset here without further code.
    TEncoderSettings defaults;
    defaults.cbAfterConversion = s.cbAfterConversion;
    // Selects "Do nothing"; with an empty list the selection becomes -1.
    defaults.cbAfterConversion.SetItemIndex(0);
    s = defaults;
}

void ApplyControlTexts(TEncoderSettings& s, const TControlTexts& texts)
{
    // The index is saved before the items are replaced; SetItemIndex drops it to -1 when the new
    // list is shorter.
    const int after = s.cbAfterConversion.ItemIndex;
    s.cbAfterConversion.Items = texts.AfterConversion;
    s.cbAfterConversion.SetItemIndex(after);
}

} // namespace varnello
