#include "process/monitor.h"

#include "core/identity.h"
#include "support/textutil.h"

#include <algorithm>
#include <array>
#include <ctime>

namespace varnello {

namespace {

const QString kMultipleFrames = QStringLiteral("Multiple frames in a packet from stream");

// The harmless messages ffmpeg prints, in the order they are checked.
constexpr std::array<TKnownMessageRule, 50> kKnownMessageRules{{
    {true, "FFmpeg version", nullptr},
    {true, "  configuration:", nullptr},
    {true, "  libavutil ", nullptr},
    {true, "  libavcodec ", nullptr},
    {true, "  libavformat ", nullptr},
    {true, "  libavdevice ", nullptr},
    {true, "  libswscale", nullptr},
    {true, "  libpostproc", nullptr},
    {true, "  built on ", nullptr},
    {true, "  built with ", nullptr}, // the banner of current builds
    {true, "  libavcore ", nullptr},
    {true, "  libavfilter ", nullptr},
    {true, "  libswresample ", nullptr},
    {true, "Unable to parse option value", nullptr},
    {true, "Multiple frames in a packet from stream", nullptr},
    {true, "[mpeg4 @ 01478BD0]", nullptr},
    {true, "-async is forwarded", nullptr},
    {false, "Note: libopencore_amrnb supports dtx", nullptr},
    {false, "h263 @", "warning, clipping"},
    {false, "The requested thread algorithm is not supported with this thread library.", nullptr},
    {false, "Buffering several frames is not supported. Please consume all available", nullptr},
    {false, "Warning, extension is not", nullptr},
    {false, "vcd", "buffer underflow"},
    {false, "mpeg4", "Error at MB:"},
    {false, "mpeg4", "concealing"},
    {false, "ff asf skip", nullptr},
    {false, "ff asf bad header", nullptr},
    {false, "freeing incomplete packet size", nullptr},
    {false, "Last message repeated", nullptr},
    {false, "Invalid and inefficient vfw-avi packed B frames detected", nullptr},
    {false, "mpeg @", "Invalid timestamps"},
    {false, "100 buffers queued in output stream", nullptr},
    {true, "Press [q] to stop", nullptr},
    {false, "Invalid data found when processing input", nullptr},
    {false, "Header missing", nullptr},
    {false, "start time is not set in estimate_timings_from_pts", nullptr},
    {false, "Consider increasing the value for the", nullptr},
    {false, "mpegts", "hdmv_pgs_subtitle"},
    {false, "Application provided invalid, non monotonically increasing", nullptr},
    {false, "Non-monotonous DTS in output stream", nullptr},
    {false, "Queue input is backward in time", nullptr},
    {false, "Not yet implemented in FFmpeg, patches welcome", nullptr},
    {false, "Update your FFmpeg version to the newest one from Git", nullptr},
    {false, "amrnb", "Corrupt bitstream"},
    {false, "Using AVStream.codec to pass codec parameters to muxers is deprecated", nullptr},
    {false, "warning", "dct coefficients to"},
    {false, "video_delay is larger in decoder than demuxer 1 > 0.", nullptr},
    {false, "If you want to help, upload a sample", nullptr},
    {false, "overread", "enddists:"},
    {false, "pts has no value", nullptr},
}};

bool MatchesRule(const QString& line, const TKnownMessageRule& rule)
{
    const QString text = QString::fromLatin1(rule.Text);
    if (rule.StartsWith) {
        if (!line.startsWith(text, Qt::CaseInsensitive))
            return false;
    } else if (!line.contains(text, Qt::CaseSensitive)) {
        return false;
    }
    return !rule.Text2 || line.contains(QString::fromLatin1(rule.Text2), Qt::CaseSensitive);
}

// The trimmed rest of text after the first occurrence of key, if key occurs.
std::optional<QString> RestAfter(const QString& text, const QString& key)
{
    const qsizetype pos = text.indexOf(key);
    if (pos < 0)
        return std::nullopt;
    return TrimText(text.mid(pos + key.size()));
}

// The value of a field of a progress line: the word after key, empty where
// ffmpeg has none to give ("N/A"); nullopt when the line has no such field.
// Only the word: more fields may follow (newer versions print some after
// speed=), and bitrate=N/A must not show the speed beside it.
std::optional<QString> FieldValue(const QString& line, const QString& key)
{
    std::optional<QString> value = RestAfter(line, key);
    if (!value)
        return std::nullopt;
    const qsizetype blank = value->indexOf(QLatin1Char(' '));
    if (blank >= 0)
        value->truncate(blank);
    if (*value == QLatin1String("N/A"))
        value->clear();
    return value;
}

} // namespace

namespace {

// Adds what one line says to info, keeping every field info already has (a
// line nearer the start of the log wins). False for a "Multiple frames" line,
// which stops the whole scan.
bool FoldProgressLine(const QString& line, TProgressInfo& info)
{
    static const QString kTime = QStringLiteral("time=");
    static const QString kSize = QStringLiteral("size=");
    static const QString kSpeed = QStringLiteral("speed=");
    static const QString kBitrate = QStringLiteral("bitrate=");
    static const QString kKbits = QStringLiteral("kbits/s");
    static const QString kKB = QStringLiteral("kB");

    if (line.startsWith(kMultipleFrames, Qt::CaseInsensitive))
        return false;
    const qsizetype timePos = line.indexOf(kTime);
    if (timePos < 0 || !line.contains(kSize))
        return true;
    info.Found = true;

    if (!info.Speed)
        if (const auto speed = FieldValue(line, kSpeed))
            info.Speed = *speed;

    if (!info.Bitrate) {
        if (auto bitrate = FieldValue(line, kBitrate)) {
            const qsizetype unit = bitrate->indexOf(kKbits);
            if (unit >= 0)
                *bitrate = bitrate->left(unit) + QStringLiteral(" kbits/s");
            info.Bitrate = *bitrate;
        }
    }

    if (!info.Size) {
        if (auto size = FieldValue(line.left(timePos), kSize)) {
            const qsizetype unit = size->indexOf(kKB);
            if (unit >= 0)
                size->remove(unit, kKB.size());
            if (const auto kiloBytes = StrToIntStrict(*size))
                *size = FileSizeToText(qint64(*kiloBytes) * 1024);
            info.Size = *size;
        }
    }

    if (!info.Time) {
        QString time = TrimText(line.mid(timePos + kTime.size()));
        const qsizetype blank = time.indexOf(QLatin1Char(' '));
        if (blank >= 0)
            time.truncate(blank);
        info.Seconds = RoundHalfEven(ClockTextToSeconds(time));
        info.Time = std::move(time);
    }
    return true;
}

TProgressInfo StopInfo()
{
    TProgressInfo info;
    info.Stop = true;
    return info;
}

} // namespace

TProgressInfo ScanProgress(const QStringList& log)
{
    return TProgressScanner().Scan(log);
}

TProgressInfo TProgressScanner::Scan(const QStringList& log)
{
    // The runner only appends lines and rewrites the last one, so the log
    // still holds what was folded in when the last non-empty line folded in
    // (the anchor) is still the same string: shared data, not merely equal
    // text. Empty lines share one buffer and cannot anchor; at most one line
    // was left unfolded, so a removal that shifts it into the folded part
    // shows as a non-empty line where an empty one was folded.
    const bool same = folded_ <= log.size() &&
                      (anchor_ < 0 || log.at(anchor_).constData() == anchorText_.constData()) &&
                      (folded_ == 0 || anchor_ == folded_ - 1 || log.at(folded_ - 1).isEmpty());
    if (!same) {
        folded_ = 0;
        anchor_ = -1;
        anchorText_.clear();
        acc_ = TProgressInfo();
    }
    // Every line but the last is final.
    for (; folded_ < log.size() - 1 && !acc_.Stop; ++folded_) {
        const QString& line = log.at(folded_);
        if (!FoldProgressLine(line, acc_))
            acc_ = StopInfo();
        if (!line.isEmpty()) {
            anchor_ = folded_;
            anchorText_ = line;
        }
    }
    if (acc_.Stop || log.isEmpty())
        return acc_;
    TProgressInfo info = acc_;
    return FoldProgressLine(log.back(), info) ? info : StopInfo();
}

int ProgressPercent(qint64 seconds, qint64 durationSec)
{
    if (seconds <= 0 || durationSec <= 0)
        return 0;
    const qint64 percent = RoundHalfEven(double(seconds) * 100.0 / double(durationSec));
    return int(std::clamp<qint64>(percent, 0, 100));
}

std::span<const TKnownMessageRule> KnownMessageRules()
{
    return kKnownMessageRules;
}

bool IsKnownMessage(const QString& line)
{
    for (const TKnownMessageRule& rule : kKnownMessageRules) {
        if (MatchesRule(line, rule))
            return true;
    }
    return false;
}

void RemoveKnownMessages(QStringList& log)
{
    for (qsizetype i = log.size() - 1; i >= 0; --i) {
        const QString& line = log.at(i);
        if (TrimText(line).isEmpty() || IsKnownMessage(line))
            log.removeAt(i);
    }
}

void RemoveKnownMessagesOfFailedRun(QStringList& log)
{
    QString lastWord;
    for (qsizetype i = log.size() - 1; i >= 0 && lastWord.isEmpty(); --i)
        if (!TrimText(log.at(i)).isEmpty())
            lastWord = log.at(i);
    RemoveKnownMessages(log);
    if (!lastWord.isEmpty() && !log.contains(lastWord))
        log.append(lastWord);
}

} // namespace varnello
