// What the program knows about one media file after analysis. The records are
// plain values of fixed capacity: a file with more streams or chapters than
// the slots keeps its true counts, but only the first slots are filled, so a
// strange file can never make a reader write past the end of an array.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace varnello {

inline constexpr int kMaxVideoStreams = 10;
inline constexpr int kMaxAudioStreams = 98;
inline constexpr int kMaxChapters = 256;
inline constexpr int kStreamLineSlots = 256;
inline constexpr int kMaxStreamLines = 255;   // the last slot always stays empty
inline constexpr int kFileNameCapacity = 512; // UTF-16 code units, NUL included

// One "Stream #" line of ffmpeg's input listing.
struct TSTreamInfoStr {
    bool StreamExists = false;
    QString Str1;
};

struct TVideoStreamInfo {
    bool Exists = false;
    QString Codec;
    QString CodecID;
    QString Profile;
    QString PixelFormat;
    double DAR = 0;
    QString DARStr;
    QString ScanType;
    uint16_t Width = 0;
    uint16_t Height = 0;
    int32_t Bitrate = 0; // kbit/s
    double FPS = 0;
    double BitsPerPixel = 0;
    uint32_t Frames = 0;
    int64_t StreamSize = 0;
    QString StreamSizeStr;
    uint8_t StreamSizeInPercent = 0;
    QString EncodedLibrary;
    uint8_t StreamIndex = 0;
};

struct TAudioStreamInfo {
    bool Exists = false;
    QString Codec;
    QString CodecID;
    QString CodecFF; // ffmpeg's short codec name (mp3, aac, ac3, ...)
    QString Profile;
    int32_t SamplingRate = 0;
    uint8_t Channels = 0;
    QString ChannelsStr;
    uint8_t BitsPerSample = 0;
    uint32_t Frames = 0; // samples
    int32_t Bitrate = 0; // kbit/s
    QString BitrateMode;
    QString Language;
    QString LanguageCode; // as ffmpeg lists it ("deu"), empty when undefined
    QString Title;        // the stream's own title, when it has one
    int32_t VideoDelay = 0;
    int64_t StreamSize = 0;
    QString StreamSizeStr;
    uint8_t StreamSizeInPercent = 0;
    QString EncodedLibrary;
    uint8_t StreamIndex = 0; // the number used in "-map 0:N"
    int32_t DurationMs = 0;
};

struct TMediaChapter {
    QString Title;
    QString IDStr;
    QString StartTimeStr;
    QString EndTimeStr;
    int32_t StartTimeMs = -1;
    int32_t EndTimeMs = -1;
    int32_t DurationMs = -1;
    bool Exists = false;
};

struct TVideoFileInfo {
    // NUL-terminated; use VideoFileName / SetVideoFileName.
    std::array<char16_t, kFileNameCapacity> FileName{};
    int64_t FileSize = 0;
    uint32_t Seconds = 0;
    double Duration = 0; // ms, 0 = unknown
    QString DurationStr;
    uint32_t Start = 0;
    QString Format;
    QString FormatInfo;
    int32_t OverallBitrate = 0;
    std::array<TSTreamInfoStr, kStreamLineSlots> StreamsStr;
    std::array<TVideoStreamInfo, kMaxVideoStreams> VideoStreams;
    std::array<TAudioStreamInfo, kMaxAudioStreams> AudioStreams;
    uint8_t NumberOfAudioStreams = 0; // may exceed the slots
    uint8_t NumberOfVideoStreams = 0; // may exceed the slots
    uint16_t NumberOfDataStreams = 0;
    QString EncodedApplication;
    bool MenuExists = false;
    std::array<TMediaChapter, kMaxChapters> Chapters;
    int32_t ChapterCount = 0;
    QString MediaInfoFull;
};

void ClearVideoFileInfo(TVideoFileInfo& Info);

// Stores a path in the fixed name field. A path that does not fit (more than
// 511 UTF-16 code units) is refused: the field becomes empty and false is
// returned. A cut path could name a different file, so it is never stored.
bool SetVideoFileName(TVideoFileInfo& Info, const QString& FileName);
QString VideoFileName(const TVideoFileInfo& Info);

// How many of the counted streams have slots (the smaller of count and capacity).
inline int FilledVideoSlots(const TVideoFileInfo& Info)
{
    return Info.NumberOfVideoStreams < kMaxVideoStreams ? Info.NumberOfVideoStreams : kMaxVideoStreams;
}
inline int FilledAudioSlots(const TVideoFileInfo& Info)
{
    return Info.NumberOfAudioStreams < kMaxAudioStreams ? Info.NumberOfAudioStreams : kMaxAudioStreams;
}

} // namespace varnello
