// How long a conversion and a whole batch still need.
//
// ffmpeg reports how far it has got in the media (time=) and how fast it goes
// (speed=, a multiple of real time). Both wobble from one progress line to the
// next, so the speed is smoothed over a few seconds of wall time before the
// media still to convert is divided by it; the figure then settles within a
// few seconds instead of jumping with every line.
#pragma once

#include "process/monitor.h"

#include <QString>

#include <optional>

namespace varnello {

// "42.1x" (or "42,1x") as 42.1; none for "N/A" or anything else.
std::optional<double> SpeedFactor(const QString& speedText);

// The estimate of one running conversion.
class TTimeEstimate {
public:
    // How long the smoothing looks back: a change of speed shows to 63 % after this.
    static constexpr double kSmoothingMs = 2000.0;

    // One progress line: doneSec of totalSec media converted, at speed (absent
    // when the line gave none: then it is taken from the progress made since the
    // last line), seen at the monotonic wall time nowMs.
    void Update(double doneSec, double totalSec, std::optional<double> speed, qint64 nowMs);

    bool HasSpeed() const { return speed_ > 0; }
    double Speed() const { return speed_; } // smoothed; 0 before the first usable line
    double MediaLeftSec() const;            // totalSec - doneSec, at least 0
    // Wall seconds left, rounded up; -1 while unknown (no speed or no total).
    qint64 SecondsLeft() const;

private:
    double done_ = 0;
    double total_ = 0;
    double speed_ = 0;
    qint64 lastMs_ = -1;
    double lastDone_ = 0;
};

// The whole batch: the media still to convert (of the running conversions and
// of the rows still waiting) over the speed of the running conversions, as
// `slotCount` of them run side by side while enough rows are left.
//   runningLeftSec: media left of the running conversions, summed
//   runningSpeed:   their smoothed speeds, summed (0: unknown)
//   running:        how many run now
//   waitingSec:     media of the rows still waiting
//   waitingRows:    how many rows are still waiting
// -1 when nothing is known yet.
qint64 BatchSecondsLeft(double runningLeftSec, double runningSpeed, int running, double waitingSec, int waitingRows,
                        int slotCount);

// "0:07", "12:04", "1:02:03": the time left as people read it.
QString TimeLeftText(qint64 seconds);

// The texts of the progress window and the main window's title. format is
// the language's "%s left"; an unknown time left (-1) adds nothing.
//   "[2] a.avi -> a.mp3   42%   00:01:05.43 / 00:03:20   42.1x   1:15 left"
QString JobProgressLineText(const TJobProgressLine& line, const QString& format);
//   "41%, 0:18 left" (the percentage held to 0..100)
QString OverallProgressText(int percent, qint64 secondsLeft, const QString& format);
//   "<title> (0:18 left)"
QString TitleWithTimeLeft(const QString& title, qint64 secondsLeft, const QString& format);

} // namespace varnello
