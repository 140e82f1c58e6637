#include "settings/encodersettings.h"

namespace varnello {

QStringList OutputFormatItems(const TControlTexts& texts)
{
    return {QStringLiteral("MP3 - MPEG-1 Layer 3"), QStringLiteral("WAV - Uncompressed audio"),
            texts.ExtractAudioStream};
}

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

QStringList AudioSamplingItems(const QString& autoText)
{
    return {autoText, "8000", "11025", "12000", "16000", "22050", "24000", "32000", "44100", "48000"};
}

QStringList AudioChannelsItems(const QString& autoText)
{
    return {autoText, "1 - Mono", "2 - Stereo"};
}

QString AudioTrackAutoItem(const TControlTexts& texts)
{
    return texts.Auto + " " + texts.FirstAudioTrack;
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

void PrepareEncoderControls(TEncoderSettings& s, const TControlTexts& texts)
{
    s.cbOutputFormat.Items = OutputFormatItems(texts);
    s.cbAudioBitrate.Items = AudioBitrateItems(texts.Auto);
    s.cbBitrateMode.Items = BitrateModeItems();
    s.cbPresets.Items = PresetItems();
    s.cbAudioSampling.Items = AudioSamplingItems(texts.Auto);
    s.cbAudioChannels.Items = AudioChannelsItems(texts.Auto);
    s.cbAudioTrackNo.Items = QStringList{AudioTrackAutoItem(texts)};
    s.cbAfterConversion.Items = texts.AfterConversion;
    s.cbOutputFormat.SetItemIndex(0);
    s.cbAudioBitrate.SetItemIndex(0);
    s.cbBitrateMode.SetItemIndex(0);
    s.cbPresets.SetItemIndex(3);
    s.cbAudioSampling.SetItemIndex(0);
    s.cbAudioChannels.SetItemIndex(0);
    s.cbAudioTrackNo.SetItemIndex(0);
    s.cbAfterConversion.SetItemIndex(0);
}

namespace {
void SetFirstItemText(TComboBoxState& c, const QString& text)
{
    if (c.Items.isEmpty())
        c.Items.append(text);
    else
        c.Items[0] = text;
}

void ResetOffset(TTimeOffsetState& t)
{
    t.Checked = false;
    t.H.SetPosition(0);
    t.M.SetPosition(0);
    t.S.SetPosition(0);
    t.Ms.SetPosition(0);
}
} // namespace

void SetDefaultParams(TEncoderSettings& s, const QString& autoText)
{
    SetFirstItemText(s.cbAudioBitrate, autoText);
    s.cbAudioBitrate.SetItemIndex(0);
    s.cbBitrateMode.SetItemIndex(0);
    s.cbPresets.SetItemIndex(3);
    SetFirstItemText(s.cbAudioSampling, autoText);
    s.cbAudioSampling.SetItemIndex(0);
    SetFirstItemText(s.cbAudioChannels, autoText);
    s.cbAudioChannels.SetItemIndex(0);
    s.tbAudioVolume.SetPosition(kVolumeDefault);
    s.cbOutputFormat.SetItemIndex(0);
    s.cbAudioTrackNo.SetItemIndex(0);
    s.cbAfterConversion.SetItemIndex(0);
    ResetOffset(s.TimeStart);
    ResetOffset(s.TimeEnd);
}

void ApplyControlTexts(TEncoderSettings& s, const TControlTexts& texts)
{
    SetFirstItemText(s.cbAudioBitrate, texts.Auto);
    SetFirstItemText(s.cbAudioSampling, texts.Auto);
    SetFirstItemText(s.cbAudioChannels, texts.Auto);
    SetFirstItemText(s.cbAudioTrackNo, AudioTrackAutoItem(texts));
    if (s.cbOutputFormat.Items.size() > 2)
        s.cbOutputFormat.Items[2] = texts.ExtractAudioStream;
    const int after = s.cbAfterConversion.ItemIndex;
    s.cbAfterConversion.Items = texts.AfterConversion;
    s.cbAfterConversion.SetItemIndex(after);
}

} // namespace varnello
