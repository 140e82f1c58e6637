// Small helpers shared by the conversion tests: settings in a known state,
// audio streams of a pretend analysis, and a look at a real output file.
#pragma once

#include "appcore/appcontext.h"
#include "settings/settingsfile.h"
#include "testenv.h"

#include <QMap>
#include <QProcess>
#include <QString>

#include <ostream>

// Failures show texts, not code units.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace convtest {

using namespace varnello;

// Points the tool paths at the system's tools, so no build searches for them.
inline void UseSystemTools(TAppContext& ctx)
{
    ctx.AppParams.ffmpeg = testenv::ToolOnPath("ffmpeg");
    ctx.AppParams.ffplay = testenv::ToolOnPath("ffplay");
    if (ctx.AppParams.ffplay.isEmpty()) // not needed to play anything here
        ctx.AppParams.ffplay = ctx.AppParams.ffmpeg;
    ctx.AppParams.ffprobe = testenv::ToolOnPath("ffprobe");
}

// The main window's settings as after start-up.
inline TMainSettings Defaults()
{
    return DefaultMainSettings();
}

// Selects the item with this text (it must exist).
inline void Pick(TComboBoxState& c, const QString& text)
{
    c.SetItemIndex(c.IndexOf(text));
}

// Chooses audio track k of a file with n audio streams (the window's track
// list offers k only when k <= n).
inline void PickTrack(TEncoderSettings& s, int n, int k)
{
    s.AudioTrack = k <= n ? k : -1;
}

inline void SetOffset(TTimeOffset& t, int h, int m, int sec, int ms)
{
    t.Checked = true;
    t.Set(h, m, sec, ms);
}

// Adds an audio stream to a pretend analysis.
inline void AddStream(TVideoFileInfo& info, const QString& codecFF, int bitrate, int streamIndex)
{
    TAudioStreamInfo& a = info.AudioStreams[info.NumberOfAudioStreams];
    a.Exists = true;
    a.CodecFF = codecFF;
    a.Bitrate = bitrate;
    a.StreamIndex = quint8(streamIndex);
    ++info.NumberOfAudioStreams;
}

using testenv::Probe;

} // namespace convtest
