#include "media/mediatext.h"

#include "support/fileutil.h"
#include "support/textutil.h"

#include <cmath>
#include <limits>

namespace varnello::mediatext {

QString Trim(const QString& s)
{
    return TrimText(s);
}

QString UpperTrim(const QString& s)
{
    return varnello::UpperTrim(s);
}

std::optional<int32_t> ParseInteger(const QString& s)
{
    return StrToIntStrict(s);
}

std::optional<double> ParseFloatAny(const QString& s)
{
    QString t = s;
    const QChar sep = LocaleDecimalSeparator();
    t.replace(QLatin1Char('.'), sep);
    t.replace(QLatin1Char(','), sep);
    return ParseLocaleFloat(t);
}

double ClockTextToSeconds(const QString& t)
{
    return varnello::ClockTextToSeconds(t);
}

QString MsToClockText(int64_t ms, bool rounded)
{
    return varnello::MsToClockText(ms, rounded);
}

QString FileSizeToText(int64_t n)
{
    return varnello::FileSizeToText(n);
}

double PercentageOf(double part, double whole)
{
    return varnello::PercentageOf(part, whole);
}

int64_t GetFileSizeSafe(const QString& fileName)
{
    return varnello::GetFileSizeSafe(fileName);
}

int FirstNonDigitPos(const QString& s)
{
    return varnello::FirstNonDigitPos(s);
}

void SplitToList(const QString& t, QStringList& list, const QString& sep)
{
    varnello::SplitToList(t, &list, sep);
}

int64_t RoundEven(double v)
{
    if (!std::isfinite(v))
        return 0;
    if (v > 9.0e18)
        return std::numeric_limits<int64_t>::max();
    if (v < -9.0e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::nearbyint(v)); // default FE_TONEAREST: halves to even
}

QString CutBefore(const QString& s, const QString& what, Qt::CaseSensitivity cs)
{
    const qsizetype p = s.indexOf(what, 0, cs);
    return p < 0 ? s : s.left(p);
}

} // namespace varnello::mediatext
