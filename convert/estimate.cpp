/*
 * Turns ffmpeg progress lines into time-left figures and the texts that show them. SpeedFactor
 * parses a speed= value. TTimeEstimate keeps one conversion's exponentially smoothed speed across
 * Update calls, and SecondsLeft divides the media still to convert by it. BatchSecondsLeft divides
 * the summed media left by the speed of one job times the number of jobs that can run side by
 * side. The text helpers format a count of seconds and put it into the language's time-left
 * phrase.
 */
#include "convert/estimate.h"

#include "lang/appstrings.h"
#include "support/textutil.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace varnello {

std::optional<double> SpeedFactor(const QString& speedText)
{
    QString t = speedText.trimmed();
    // A value without the trailing x, such as "N/A", gives no speed; a comma decimal separator is
    // accepted, so "1,5x" reads as 1.5.
    if (!t.endsWith(QLatin1Char('x')))
        return std::nullopt;
    t.chop(1);
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    // Zero, negative, infinite or NaN speeds give no value, so a result is always a positive
    // divisor.
    if (!ok || !std::isfinite(v) || v <= 0)
        return std::nullopt;
    return v;
}

void TTimeEstimate::Update(double doneSec, double totalSec, std::optional<double> speed, qint64 nowMs)
{
    total_ = std::max(0.0, totalSec);
    if (lastMs_ < 0) {
        // The first line: nothing to smooth against yet.
        if (speed)
            speed_ = *speed;
        lastMs_ = nowMs;
        done_ = lastDone_ = std::max(0.0, doneSec);
        return;
    }
    const double dtMs = double(nowMs - lastMs_);
    // A line at the same or an earlier wall time only moves the done position; it gives no speed
    // sample, since it spans no time to measure over.
    if (dtMs <= 0) {
        done_ = std::max(0.0, doneSec);
        return;
    }
    double sample = speed ? *speed : -1;
    if (sample <= 0) // no speed= on the line: the progress since the last line
        sample = (doneSec - lastDone_) * 1000.0 / dtMs;
    if (sample > 0) {
        if (speed_ <= 0) {
            speed_ = sample;
        } else {
            // After 2000 ms the new sample weighs 1 - e^-1, about 0.63; after 500 ms only about
            // 0.22, so frequent lines each move the speed a little.
            const double weight = 1.0 - std::exp(-dtMs / kSmoothingMs);
            speed_ += (sample - speed_) * weight;
        }
    }
    lastMs_ = nowMs;
    done_ = lastDone_ = std::max(0.0, doneSec);
}

double TTimeEstimate::MediaLeftSec() const
{
    return std::max(0.0, total_ - done_);
}

qint64 TTimeEstimate::SecondsLeft() const
{
    if (speed_ <= 0 || total_ <= 0)
        return -1;
    return qint64(std::ceil(MediaLeftSec() / speed_));
}

qint64 BatchSecondsLeft(double runningLeftSec, double runningSpeed, int running, double waitingSec, int waitingRows,
                        int slotCount)
{
    if (running <= 0 || runningSpeed <= 0)
        return -1;
    const double perJob = runningSpeed / running;
    // Example: 2 running at a summed 4x, 3 waiting, 4 slots: perJob is 2x and side is min(4, 5) =
    // 4, so 100 s of media left takes ceil(100 / 8) = 13 s.
    const int side = std::max(1, std::min(slotCount, running + waitingRows));
    return qint64(std::ceil((runningLeftSec + waitingSec) / (perJob * side)));
}

QString TimeLeftText(qint64 seconds)
{
    if (seconds < 0)
        return QString();
    const qint64 h = seconds / 3600;
    // 3725 s gives h 1, m 2, s 5, shown as "1:02:05"; below an hour the minutes are not padded, so
    // 65 s is "1:05".
    const qint64 m = seconds / 60 % 60;
    const qint64 s = seconds % 60;
    const QString ss = QStringLiteral("%1").arg(s, 2, 10, QLatin1Char('0'));
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(ss);
    return QStringLiteral("%1:%2").arg(m).arg(ss);
}

namespace {

QString TimeLeftPhrase(qint64 seconds, const QString& format)
{
    return ExpandLangText(format, TimeLeftText(seconds));
}

} // namespace

QString JobProgressLineText(const TJobProgressLine& line, const QString& format)
{
    QStringList parts;
    parts << QStringLiteral("[%1] %2 -> %3")
                 .arg(line.FileNumber)
                 .arg(QFileInfo(line.Input).fileName(), QFileInfo(line.Output).fileName());
    parts << QStringLiteral("%1%").arg(line.Percent);
    if (!line.Time.isEmpty())
        parts << line.Time;
    if (!line.Speed.isEmpty())
        parts << line.Speed;
    if (line.SecondsLeft >= 0)
        parts << TimeLeftPhrase(line.SecondsLeft, format);
    return parts.join(QStringLiteral("   "));
}

QString OverallProgressText(int percent, qint64 secondsLeft, const QString& format)
{
    QString text = QStringLiteral("%1%").arg(std::clamp(percent, 0, 100));
    if (secondsLeft >= 0)
        text += QStringLiteral(", ") + TimeLeftPhrase(secondsLeft, format);
    return text;
}

QString TitleWithTimeLeft(const QString& title, qint64 secondsLeft, const QString& format)
{
    if (secondsLeft < 0)
        return title;
    return title + QStringLiteral(" (") + TimeLeftPhrase(secondsLeft, format) + QLatin1Char(')');
}

} // namespace varnello
