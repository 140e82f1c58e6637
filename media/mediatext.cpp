#include "media/mediatext.h"

#include <QFileInfo>

#include <cmath>
#include <limits>

namespace varnello::mediatext {

QString Trim(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= ' ')
        ++b;
    while (e > b && s.at(e - 1).unicode() <= ' ')
        --e;
    return s.mid(b, e - b);
}

QString UpperTrim(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return Trim(r);
}

std::optional<int32_t> ParseInteger(const QString& s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && s.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-'))) {
        negative = s.at(i) == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < n && s.at(i) == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && s.at(i) == QLatin1Char('0') &&
               (s.at(i + 1) == QLatin1Char('x') || s.at(i + 1) == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    } else if (i < n && (s.at(i) == QLatin1Char('x') || s.at(i) == QLatin1Char('X'))) {
        base = 16;
        ++i;
    }
    if (i >= n)
        return std::nullopt;
    int64_t v = 0;
    for (; i < n; ++i) {
        const char16_t c = s.at(i).unicode();
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        v = v * base + d;
        if (v > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min())
        return std::nullopt;
    return static_cast<int32_t>(v);
}

std::optional<double> ParseFloatAny(const QString& s)
{
    QString t = Trim(s);
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // Strict form: sign, digits with at most one point, optional exponent.
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-')))
        ++i;
    int digits = 0, points = 0;
    for (; i < n; ++i) {
        const QChar c = t.at(i);
        if (c.isDigit() && c.unicode() < 128)
            ++digits;
        else if (c == QLatin1Char('.'))
            ++points;
        else
            break;
    }
    if (digits == 0 || points > 1)
        return std::nullopt;
    if (i < n && (t.at(i) == QLatin1Char('e') || t.at(i) == QLatin1Char('E'))) {
        ++i;
        if (i < n && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-')))
            ++i;
        int expDigits = 0;
        while (i < n && t.at(i).unicode() >= '0' && t.at(i).unicode() <= '9') {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

double ClockTextToSeconds(const QString& text)
{
    QString t = text;
    t.remove(QLatin1Char(' '));
    const qsizetype c1 = t.indexOf(QLatin1Char(':'));
    if (c1 < 0)
        return 0;
    const double h = ParseInteger(t.left(c1)).value_or(0);
    const QString rest = t.mid(c1 + 1);
    const qsizetype c2 = rest.indexOf(QLatin1Char(':'));
    if (c2 < 0)
        return h * 3600;
    const double m = ParseInteger(rest.left(c2)).value_or(0);
    const double sec = ParseFloatAny(rest.mid(c2 + 1)).value_or(0);
    return h * 3600 + m * 60 + sec;
}

QString MsToClockText(int64_t ms, bool rounded)
{
    if (ms <= 0)
        return rounded ? QStringLiteral("00:00:00") : QStringLiteral("00:00:00.000");
    auto two = [](int64_t v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    if (rounded) {
        int64_t s = ms / 1000 + (ms % 1000 >= 500 ? 1 : 0);
        return two(s / 3600) + ':' + two((s % 3600) / 60) + ':' + two(s % 60);
    }
    return two(ms / 3600000) + ':' + two((ms % 3600000) / 60000) + ':' + two((ms % 60000) / 1000) + '.' +
           QString::number(ms % 1000).rightJustified(3, QLatin1Char('0'));
}

QString FileSizeToText(int64_t n)
{
    const double m = std::fabs(static_cast<double>(n));
    QString t;
    if (m < 1024)
        t = QString::number(static_cast<int64_t>(m)).rightJustified(2, QLatin1Char(' ')) + QStringLiteral(" bytes");
    else if (m < 1048576.0)
        t = QString::number(m / 1024.0, 'f', 2) + QStringLiteral(" KB");
    else if (m < 1073741824.0)
        t = QString::number(m / 1048576.0, 'f', 2) + QStringLiteral(" MB");
    else
        t = QString::number(m / 1073741824.0, 'f', 2) + QStringLiteral(" GB");
    return n < 0 ? QLatin1Char('-') + t : t;
}

double PercentageOf(double part, double whole)
{
    return whole == 0 ? 0 : part * 100 / whole;
}

int64_t GetFileSizeSafe(const QString& fileName)
{
    const QFileInfo fi(fileName);
    return fi.isFile() ? fi.size() : 0;
}

int FirstNonDigitPos(const QString& s)
{
    for (qsizetype i = 0; i < s.size(); ++i)
        if (s.at(i).unicode() < '0' || s.at(i).unicode() > '9')
            return static_cast<int>(i + 1);
    return 0;
}

void SplitToList(const QString& text, QStringList& list, const QString& sep)
{
    QString t = text;
    qsizetype p;
    while ((p = t.indexOf(sep)) >= 0) {
        list.append(Trim(t.left(p)));
        t = Trim(t.mid(p + sep.size()));
    }
    if (!Trim(t).isEmpty())
        list.append(Trim(t));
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
