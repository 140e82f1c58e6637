/*
 * Text, number, size, time and colour helpers on Qt strings, with their own parsing rules. Blanks
 * are any code unit up to 0x20. Integers take decimal or "$", "x" and "0x" hexadecimal within int
 * range. Floats are checked against the locale's decimal separator and rebuilt in C notation
 * before conversion. Sizes, clock times and factors are formatted from integers, so no locale
 * changes their point. Colours pack red in the low byte, green in the next and blue in the third,
 * and a set high byte marks a Windows system colour that ResolveColor looks up.
 */
#include "support/textutil.h"

#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <limits>

namespace varnello {

namespace {

bool IsBlank(QChar ch)
{
    // Every control character and the space count as blank, but a non-breaking or other Unicode
    // space does not.
    return ch.unicode() <= 0x20;
}

int HexDigitValue(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Unsigned digits of the given base from text[pos..end); nullopt when there is
// none, a character is not a digit, or the value exceeds limit.
std::optional<quint64> ParseDigits(const QString& text, qsizetype pos, int base, quint64 limit)
{
    if (pos >= text.size())
        return std::nullopt;
    quint64 value = 0;
    for (qsizetype i = pos; i < text.size(); ++i) {
        // Only ASCII digits count: in base 10, "12a" fails at 'a', and "300" against limit 255
        // fails at its last digit.
        const int d = base == 16 ? HexDigitValue(text[i]) : (IsDigitChar(text[i]) ? text[i].unicode() - u'0' : -1);
        if (d < 0)
            return std::nullopt;
        value = value * base + d;
        // Checked after every digit, so value never exceeds limit*base+15 and cannot wrap for the
        // limits used in this file.
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

// Decimal digits of v, left-padded with "0" to width.
QString Zeros(qint64 v, int width)
{
    return PadLeft(QString::number(v), width, QLatin1Char('0'));
}

// n / d rounded to the nearest integer, halves to the even neighbour (d > 0).
qint64 DivRoundHalfEven(qint64 n, qint64 d)
{
    qint64 q = n / d;
    qint64 r = n % d;
    // The remainder is forced into 0..d-1 by flooring before rounding: 250/100 gives 2 (half,
    // even), 350/100 gives 4, and -250/100 floors to -3 remainder 50, odd, so -2.
    if (r < 0) {
        q -= 1;
        r += d;
    }
    if (2 * r > d || (2 * r == d && (q & 1) != 0))
        q += 1;
    return q;
}

int ClampChannel(qint64 x)
{
    // Narrowed to 0..255 before the cast, so any 64-bit sum fits an int.
    return static_cast<int>(x < 0 ? 0 : (x > 255 ? 255 : x));
}

// "<m / unit with two decimals><suffix>", rounded half away from zero. Exact
// integer arithmetic, so no binary fraction tips a half the wrong way and no
// locale can change the point.
QString ScaledSize(quint64 magnitude, quint64 unit, const char* suffix)
{
    // Hundredths rounded half up in 128 bits so no byte count can overflow; 1536 bytes in KiB is
    // (153600+512)/1024 = 150, giving "1.50 KiB".
    const unsigned __int128 hundredths = (static_cast<unsigned __int128>(magnitude) * 100 + unit / 2) / unit;
    const quint64 whole = static_cast<quint64>(hundredths / 100);
    const int frac = static_cast<int>(hundredths % 100);
    return QString::number(whole) + QLatin1Char('.') + Zeros(frac, 2) + QLatin1String(suffix);
}

QString SizeText(quint64 magnitude, const QString& byteUnit)
{
    constexpr quint64 kKB = 1024, kMB = 1048576, kGB = 1073741824;
    if (magnitude < kKB)
        return PadLeft(QString::number(magnitude), 2, QLatin1Char(' ')) + byteUnit;
    if (magnitude < kMB)
        return ScaledSize(magnitude, kKB, " KiB");
    if (magnitude < kGB)
        return ScaledSize(magnitude, kMB, " MiB");
    // GiB is the largest unit, so very large counts grow the whole part instead.
    return ScaledSize(magnitude, kGB, " GiB");
}

// Parses what TryParseColorText's hexadecimal form leaves: "$" and up to a
// full 32-bit value (system colours have the high byte set).
std::optional<TColor> ParseDollarHex(const QString& text)
{
    if (!text.startsWith(QLatin1Char('$')))
        return std::nullopt;
    // Any value within 32 bits with leading zeros allowed; "$" alone has no digits and fails.
    const auto v = ParseDigits(text, 1, 16, 0xFFFFFFFFull);
    if (!v)
        return std::nullopt;
    return static_cast<TColor>(*v);
}

std::optional<int> ParseByte(const QString& text)
{
    // Plain decimal 0..255 with no sign or blank; "256" and "" fail.
    const auto v = ParseDigits(text, 0, 10, 255);
    if (!v)
        return std::nullopt;
    return static_cast<int>(*v);
}

std::optional<int> ParseHexPair(const QString& text, int index)
{
    // Reads the characters at index*2 and index*2+1 with no bounds check; the caller makes sure
    // the text is six long.
    const int hi = HexDigitValue(text[index * 2]);
    const int lo = HexDigitValue(text[index * 2 + 1]);
    if (hi < 0 || lo < 0)
        return std::nullopt;
    return hi * 16 + lo;
}

QString ReplaceAll(QString text, const QString& what, const QString& with)
{
    return text.replace(what, with);
}

} // namespace

// ---- text ----------------------------------------------------------------

QCollator AlphabeticalCollator()
{
    QLocale locale;
    // The C locale is swapped for US English before the collator is built; comparisons ignore case
    // either way.
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

QString TrimText(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QString UpperCaseAscii(const QString& text)
{
    QString result = text;
    for (QChar& ch : result) {
        // Only a..z change; accented and other letters stay, so the result does not depend on the
        // locale.
        if (ch.unicode() >= u'a' && ch.unicode() <= u'z')
            ch = QChar(ch.unicode() - (u'a' - u'A'));
    }
    return result;
}

QString SurroundText(const QString& text, QChar left, QChar right)
{
    return left + text + right;
}

QString StripBoundaries(const QString& text, const QString& prefix, const QString& suffix)
{
    QString result = text;
    // Prefix and suffix are each removed at most once and only when present; an empty one is
    // ignored.
    if (!prefix.isEmpty() && result.startsWith(prefix))
        result.remove(0, prefix.size());
    if (!suffix.isEmpty() && result.endsWith(suffix))
        result.chop(suffix.size());
    return result;
}

QStringList SplitToArray(const QString& text, const QString& separator)
{
    QStringList pieces;
    // An empty separator cannot split: the whole text is one piece, or there are none when it is
    // empty.
    if (separator.isEmpty()) {
        if (!text.isEmpty())
            pieces.append(text);
        return pieces;
    }
    qsizetype start = 0;
    // Empty pieces between adjacent separators are kept but a trailing one is not: "a,,b," gives
    // a, "", b.
    for (qsizetype at = text.indexOf(separator); at >= 0; at = text.indexOf(separator, start)) {
        pieces.append(text.mid(start, at - start));
        start = at + separator.size();
    }
    if (start < text.size())
        pieces.append(text.mid(start));
    return pieces;
}

void SplitToList(const QString& text, QStringList* list, const QString& separator)
{
    if (list == nullptr)
        return;
    // The list is appended to, not cleared; each piece is trimmed and kept even when empty, except
    // a blank last piece: " a , , b " gives a, "", b.
    QString rest = text;
    if (!separator.isEmpty()) {
        for (qsizetype at = rest.indexOf(separator); at >= 0; at = rest.indexOf(separator)) {
            list->append(TrimText(rest.left(at)));
            rest = TrimText(rest.mid(at + separator.size()));
        }
    }
    rest = TrimText(rest);
    if (!rest.isEmpty())
        list->append(rest);
}

QString UpperTrim(const QString& text)
{
    return TrimText(UpperCaseAscii(text));
}

QString RemoveText(const QString& text, const QString& what, bool ignoreCase)
{
    if (what.isEmpty())
        return text;
    QString result = text;
    return result.remove(what, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

QString RemoveTrailingChar(const QString& text, QChar ch)
{
    // At most one trailing ch is removed.
    if (!text.isEmpty() && text.back() == ch)
        return text.left(text.size() - 1);
    return text;
}

QString PadLeft(const QString& text, int width, QChar fill)
{
    // Never truncates: text already width long or longer comes back whole.
    if (text.size() >= width)
        return text;
    return QString(width - text.size(), fill) + text;
}

QString FirstWord(const QString& text)
{
    const QString t = TrimText(text);
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar ch = t[i];
        // Cuts the trimmed text at the first comma, point, colon or space: "AAC, LC" gives "AAC".
        if (ch == QLatin1Char(',') || ch == QLatin1Char('.') || ch == QLatin1Char(':') || ch == QLatin1Char(' '))
            return t.left(i);
    }
    return t;
}

QString EscapeControlChars(const QString& text, const QString& keep)
{
    // C0 controls, DEL and the C1 range 0x80..0x9F count as control.
    const auto isControl = [](char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); };
    qsizetype i = 0;
    // Text with nothing to escape is returned as it is, with no copy built.
    while (i < text.size() && !(isControl(text[i].unicode()) && !keep.contains(text[i])))
        ++i;
    if (i == text.size())
        return text;
    QString out = text.left(i);
    const auto hex = [&out](uint byte) {
        out += QStringLiteral("\\x") + QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    };
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!isControl(c.unicode()) || keep.contains(c)) {
            out += c;
        } else if (c.unicode() < 0x80) {
            // An ASCII control is one byte, ESC giving \x1B; a C1 control is written as its two
            // UTF-8 bytes, U+0085 giving \xC2\x85.
            hex(c.unicode());
        } else {
            hex(0xC0 | (c.unicode() >> 6));
            hex(0x80 | (c.unicode() & 0x3F));
        }
    }
    return out;
}

QString TerminalText(const QString& text)
{
    // CRLF is folded to LF first, so a Windows line end leaves no escaped \x0D; line breaks and
    // tabs pass through.
    return EscapeControlChars(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                              QStringLiteral("\n\t"));
}

QString ReplaceInvalidFileNameChars(const QString& text, const QString& replacement, bool quotes)
{
    QString result = text;
    if (quotes)
        result.replace(QLatin1Char('"'), QLatin1Char('\''));
    // Each of these eight characters becomes replacement: "a:b?" with "_" gives "a_b_".
    for (const char ch : {'?', '*', ':', '/', '\\', '<', '>', '|'})
        result.replace(QLatin1Char(ch), replacement);
    return result;
}

QString RandomHexString(int count, const QString& separator, bool lower)
{
    QString result;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            result += separator;
        // 0..254: the byte FF is never drawn.
        const quint32 item = QRandomGenerator::global()->bounded(255u);
        // Two upper-case digits per byte, 5 giving "05"; when lower is asked the whole result is
        // lower-cased, separators included.
        result += QStringLiteral("%1").arg(item, 2, 16, QLatin1Char('0')).toUpper();
    }
    return lower ? result.toLower() : result;
}

int LastCharPos(const QString& text, QChar ch)
{
    // One-based; lastIndexOf gives -1 when ch does not occur, so the result is then 0.
    return static_cast<int>(text.lastIndexOf(ch)) + 1;
}

int FirstNonDigitPos(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!IsDigitChar(text[i]))
            return static_cast<int>(i) + 1;
    }
    return 0;
}

bool IsDigitChar(QChar ch)
{
    return ch.unicode() >= u'0' && ch.unicode() <= u'9';
}

bool StartsWithDigit(const QString& text)
{
    const QString t = TrimText(text);
    return !t.isEmpty() && IsDigitChar(t[0]);
}

// ---- numbers ---------------------------------------------------------------

QString IntToStr(qint64 value)
{
    return QString::number(value);
}

std::optional<int> StrToIntStrict(const QString& text)
{
    qsizetype pos = 0;
    // Only spaces and tabs may lead; any trailing character makes ParseDigits fail.
    while (pos < text.size() && (text[pos] == QLatin1Char(' ') || text[pos] == QLatin1Char('\t')))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == QLatin1Char('-') || text[pos] == QLatin1Char('+'))) {
        negative = text[pos] == QLatin1Char('-');
        ++pos;
    }
    int base = 10;
    // After the sign, "$1F", "x1F" and "0x1F" all give 31, and "-$10" gives -16.
    if (pos < text.size() && text[pos] == QLatin1Char('$')) {
        base = 16;
        pos += 1;
    } else if (pos < text.size() && (text[pos] == QLatin1Char('x') || text[pos] == QLatin1Char('X'))) {
        base = 16;
        pos += 1;
    } else if (pos + 1 < text.size() && text[pos] == QLatin1Char('0') &&
               (text[pos + 1] == QLatin1Char('x') || text[pos + 1] == QLatin1Char('X'))) {
        base = 16;
        pos += 2;
    }
    // The negative limit is one larger so "-2147483648" parses, while "2147483648" without a sign
    // fails.
    const quint64 limit = negative ? 2147483648ull : 2147483647ull;
    const auto magnitude = ParseDigits(text, pos, base, limit);
    if (!magnitude)
        return std::nullopt;
    const qint64 value = negative ? -static_cast<qint64>(*magnitude) : static_cast<qint64>(*magnitude);
    return static_cast<int>(value);
}

bool IsIntegerText(const QString& text)
{
    return StrToIntStrict(text).has_value();
}

QChar LocaleDecimalSeparator()
{
    // localeconv() follows setlocale(); the program itself never calls it, so
    // the answer is the one QCoreApplication set up from the environment.
    const lconv* conv = std::localeconv();
    // An unset or empty decimal point falls back to '.'.
    if (conv == nullptr || conv->decimal_point == nullptr || conv->decimal_point[0] == '\0')
        return QLatin1Char('.');
    const QString sep = QString::fromLocal8Bit(conv->decimal_point);
    // Only the first character of a point that takes more than one character is used.
    return sep.isEmpty() ? QLatin1Char('.') : sep[0];
}

std::optional<double> ParseLocaleFloat(const QString& text)
{
    const QChar sep = LocaleDecimalSeparator();
    const QString t = TrimText(text);
    // Rebuild the number in C notation while checking its shape, so the
    // conversion below does not depend on the locale.
    QByteArray c;
    qsizetype i = 0;
    const auto atSign = [&] { return i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')); };
    const auto takeDigits = [&] {
        int n = 0;
        while (i < t.size() && IsDigitChar(t[i])) {
            c.append(static_cast<char>(t[i].unicode()));
            ++i;
            ++n;
        }
        return n;
    };
    if (atSign())
        c.append(static_cast<char>(t[i++].unicode()));
    int mantissaDigits = takeDigits();
    if (i < t.size() && t[i] == sep) {
        c.append('.');
        ++i;
        mantissaDigits += takeDigits();
    }
    // A digit is needed on either side of the separator: with ',' as separator "5", "5," and ",5"
    // pass, while "," alone fails.
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        c.append('e');
        ++i;
        if (atSign())
            c.append(static_cast<char>(t[i++].unicode()));
        // An exponent needs digits, so "1e" and "1e+" fail.
        if (takeDigits() == 0)
            return std::nullopt;
    }
    // Any character left over fails, including the other separator: with ',' as separator "1.5" is
    // rejected.
    if (i != t.size())
        return std::nullopt;
    bool ok = false;
    const double value = QString::fromLatin1(c).toDouble(&ok); // always C notation
    // An out-of-range value such as "1e999" gives nullopt rather than infinity.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool IsFloatText(const QString& text)
{
    return ParseLocaleFloat(text).has_value();
}

std::optional<double> ParseFloatAny(const QString& text)
{
    const QChar sep = LocaleDecimalSeparator();
    QString t = text;
    // Both ',' and '.' become the locale's separator, so "1.5" and "1,5" both parse, while
    // "1,000.5" ends up with two separators and fails.
    t.replace(QLatin1Char(','), sep).replace(QLatin1Char('.'), sep);
    return ParseLocaleFloat(t);
}

double ParseFloatAnySeparator(const QString& text, double defaultValue)
{
    return ParseFloatAny(text).value_or(defaultValue);
}

qint64 RoundHalfEven(double value)
{
    if (!std::isfinite(value))
        return 0;
    // Values beyond about 9e18 either way saturate instead of overflowing the conversion; NaN and
    // infinities give 0.
    if (value > 9.0e18)
        return std::numeric_limits<qint64>::max();
    if (value < -9.0e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(std::nearbyint(value)); // the default rounding mode: halves to even
}

QString GroupThousands(qint64 value, QChar separator)
{
    // Grouping the magnitude keeps a sign (and a separator other than a blank)
    // out of the groups.
    const QString digits = QString::number(value < 0 ? -static_cast<quint64>(value) : static_cast<quint64>(value));
    QString result;
    const qsizetype len = digits.size();
    for (qsizetype i = 0; i < len; ++i) {
        // A separator goes before each digit that starts a group of three from the right: 1234567
        // with ',' gives 1,234,567.
        if (i > 0 && (len - i) % 3 == 0)
            result += separator;
        result += digits[i];
    }
    return value < 0 ? QLatin1Char('-') + result : result;
}

QString BoolToDigit(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

int ClampInt(int value, int low, int high)
{
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

double PercentOf(double value, double percent)
{
    return value * percent / 100.0;
}

double PercentageOf(double part, double whole)
{
    // A zero whole gives 0 instead of dividing by zero.
    if (whole == 0.0)
        return 0.0;
    return part * 100.0 / whole;
}

QString PercentToFactorText(int percent)
{
    // percent * 0.01 with two decimals has no rounding to do: the hundredths
    // are the percent itself. Built from integers, the point is always ".".
    const qint64 p = percent;
    // -5 gives "-0.05" and 150 gives "1.50".
    const qint64 magnitude = p < 0 ? -p : p;
    return (p < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) + QLatin1Char('.') +
           Zeros(magnitude % 100, 2);
}

// ---- byte counts, durations, dates -----------------------------------------

QString FileSizeToText(qint64 bytes)
{
    // Same unsigned negation as GroupThousands, so the smallest qint64 still gets a magnitude.
    const quint64 magnitude = bytes < 0 ? -static_cast<quint64>(bytes) : static_cast<quint64>(bytes);
    const QString text = SizeText(magnitude, QStringLiteral(" bytes"));
    return bytes < 0 ? QLatin1Char('-') + text : text;
}

QString FileSizeToTextUnit(qint64 bytes, const QString& unit)
{
    // Negative counts are below 1024 too and are printed raw, -3 giving "-3" and the unit.
    if (bytes < 1024)
        return PadLeft(QString::number(bytes), 2, QLatin1Char(' ')) + unit;
    return SizeText(static_cast<quint64>(bytes), unit);
}

QString MsToClockText(qint64 ms, bool rounded)
{
    // Zero or negative durations show as zero.
    if (ms <= 0)
        return rounded ? QStringLiteral("00:00:00") : QStringLiteral("00:00:00.000");
    if (rounded) {
        // Rounded to whole seconds, half up: 1500 ms gives 00:00:02, 1499 gives 00:00:01; hours
        // are not wrapped, so 100 hours show as 100:00:00.
        const qint64 s = ms / 1000 + (ms % 1000 >= 500 ? 1 : 0);
        return Zeros(s / 3600, 2) + QLatin1Char(':') + Zeros(s % 3600 / 60, 2) + QLatin1Char(':') + Zeros(s % 60, 2);
    }
    return Zeros(ms / 3600000, 2) + QLatin1Char(':') + Zeros(ms % 3600000 / 60000, 2) + QLatin1Char(':') +
           Zeros(ms % 60000 / 1000, 2) + QLatin1Char('.') + Zeros(ms % 1000, 3);
}

QString SecondsToClockText(qint64 seconds)
{
    // Goes through SecondsToMs, so huge values saturate instead of wrapping.
    const qint64 ms = SecondsToMs(seconds);
    return Zeros(ms / 3600000, 2) + QLatin1Char(':') + Zeros(ms % 3600000 / 60000, 2) + QLatin1Char(':') +
           Zeros(ms % 60000 / 1000, 2);
}

QString MsToSecondsText(qint64 ms, int width)
{
    // Whole seconds padded to width, then three-digit milliseconds: 61005 ms with width 3 gives
    // "061.005".
    return Zeros(ms / 1000, width) + QLatin1Char('.') + Zeros(ms % 1000, 3);
}

qint64 SecondsToMs(qint64 seconds)
{
    // Seconds come from files and tools; beyond the range the result sticks
    // at its end instead of wrapping round.
    qint64 ms = 0;
    // The builtin reports overflow instead of wrapping, and the sign of seconds picks which end to
    // stick at.
    if (__builtin_mul_overflow(seconds, qint64(1000), &ms))
        return seconds < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    return ms;
}

double ClockTextToSeconds(const QString& text)
{
    const QChar sep = LocaleDecimalSeparator();
    QString t = text;
    // Blanks are dropped and both separators unified, so "1:02:03,5" and "1:02:03.5" both give
    // 3723.5.
    t.replace(QLatin1Char('.'), sep).replace(QLatin1Char(','), sep).remove(QLatin1Char(' '));
    const qsizetype first = t.indexOf(QLatin1Char(':'));
    if (first < 0)
        return 0.0;
    // A part that does not parse counts as 0 instead of failing the whole text.
    const double hours = StrToIntStrict(t.left(first)).value_or(0);
    const QString rest = t.mid(first + 1);
    const qsizetype second = rest.indexOf(QLatin1Char(':'));
    double minutes = 0.0;
    double seconds = 0.0;
    if (second >= 0) {
        minutes = StrToIntStrict(rest.left(second)).value_or(0);
        seconds = ParseLocaleFloat(rest.mid(second + 1)).value_or(0.0);
    }
    return hours * 3600.0 + minutes * 60.0 + seconds;
}

QString DateTimeToStampText(const QDateTime& dt, bool withMs, const QString& dateSep, const QString& timeSep,
                            const QString& dateTimeSep, const QString& msSep)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    // The year is not padded; month, day, hour, minute and second are always two digits.
    QString result = QString::number(d.year()) + dateSep + Zeros(d.month(), 2) + dateSep + Zeros(d.day(), 2) +
                     dateTimeSep + Zeros(t.hour(), 2) + timeSep + Zeros(t.minute(), 2) + timeSep + Zeros(t.second(), 2);
    if (withMs)
        result += msSep + Zeros(t.msec(), 3);
    return result;
}

// ---- colours -----------------------------------------------------------------

TColor ResolveColor(TColor color)
{
    // A clear high byte means a plain RGB colour, returned as it is; otherwise the low byte picks
    // an entry of the system palette.
    if ((color & 0xFF000000u) == 0)
        return color;
    // Index = COLOR_* number of the Windows system colours.
    static constexpr std::array<quint32, 31> kPalette = {
        0xC8C8C8, // 0 scroll bar
        0x000000, // 1 desktop
        0xD1B499, // 2 active caption (153, 180, 209)
        0xDBCDBF, // 3 inactive caption
        0xF0F0F0, // 4 menu
        0xFFFFFF, // 5 window
        0x646464, // 6 window frame
        0x000000, // 7 menu text
        0x000000, // 8 window text
        0x000000, // 9 caption text
        0xB4B4B4, // 10 active border
        0xFCF7F4, // 11 inactive border
        0xABABAB, // 12 application workspace
        0xD77800, // 13 highlight (0, 120, 215)
        0xFFFFFF, // 14 highlight text
        0xF0F0F0, // 15 button face
        0xA0A0A0, // 16 button shadow
        0x6D6D6D, // 17 grey text
        0x000000, // 18 button text
        0x000000, // 19 inactive caption text
        0xFFFFFF, // 20 button highlight
        0x696969, // 21 3D dark shadow
        0xE3E3E3, // 22 3D light
        0x000000, // 23 tooltip text
        0xE1FFFF, // 24 tooltip background (255, 255, 225)
        0x000000, // 25 unused
        0xCC6600, // 26 hot-tracked item (0, 102, 204)
        0xEAD1B9, // 27 active caption gradient
        0xF2E4D7, // 28 inactive caption gradient
        0xFF9933, // 29 menu highlight (51, 153, 255)
        0xF0F0F0, // 30 menu bar
    };
    const quint32 index = color & 0xFFu;
    // Indices past the table give 0; bits 8 to 23 of a system colour are ignored.
    return index < kPalette.size() ? kPalette[index] : 0;
}

TColor RgbToColor(int red, int green, int blue)
{
    // Each channel is masked to 8 bits rather than clamped, so 256 becomes 0 and -1 becomes 255.
    return static_cast<TColor>(red & 0xFF) | (static_cast<TColor>(green & 0xFF) << 8) |
           (static_cast<TColor>(blue & 0xFF) << 16);
}

TRgb ColorToRgb(TColor color)
{
    return TRgb{static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF)};
}

TColor GrayColor(int level)
{
    return RgbToColor(level, level, level);
}

TColor ShiftColor(TColor color, int redDelta, int greenDelta, int blueDelta)
{
    // With no delta the colour comes back untouched, high byte included; otherwise it is rebuilt
    // from its three low bytes.
    if (redDelta == 0 && greenDelta == 0 && blueDelta == 0)
        return color;
    TRgb rgb = ColorToRgb(color);
    if (redDelta != 0)
        rgb.Red = ClampChannel(static_cast<qint64>(rgb.Red) + redDelta);
    if (greenDelta != 0)
        rgb.Green = ClampChannel(static_cast<qint64>(rgb.Green) + greenDelta);
    if (blueDelta != 0)
        rgb.Blue = ClampChannel(static_cast<qint64>(rgb.Blue) + blueDelta);
    return RgbToColor(rgb.Red, rgb.Green, rgb.Blue);
}

TColor ShiftColor(TColor color, int delta)
{
    return ShiftColor(color, delta, delta, delta);
}

TColor LightenColor(TColor color, int percent)
{
    const TRgb rgb = ColorToRgb(ResolveColor(color));
    const auto lighten = [percent](int x) {
        // Each channel moves the given percent of its distance to 255, halves to even: 100 at 50
        // percent adds 7750/100 = 77.5, rounded to 78, giving 178.
        return ClampChannel(x + DivRoundHalfEven(static_cast<qint64>(255 - x) * percent, 100));
    };
    return RgbToColor(lighten(rgb.Red), lighten(rgb.Green), lighten(rgb.Blue));
}

TColor ChangeColorBrightness(TColor color, int percent, bool lighter)
{
    const TRgb rgb = ColorToRgb(ResolveColor(color));
    const auto change = [percent, lighter](int x) {
        // A percent of the channel itself: 50 percent of 101 moves it by 50.
        const qint64 d = static_cast<qint64>(percent) * x / 100; // truncated
        return ClampChannel(lighter ? x + d : x - d);
    };
    return RgbToColor(change(rgb.Red), change(rgb.Green), change(rgb.Blue));
}

std::optional<TColor> TryParseColorText(const QString& text)
{
    const QString t = TrimText(text);
    if (t.isEmpty())
        return std::nullopt;

    enum class Form { Hex, Web, Triple };
    Form form;
    const QString upper = UpperCaseAscii(t);
    const bool hasHexLetter =
        std::any_of(upper.begin(), upper.end(), [](QChar ch) { return ch.unicode() >= u'A' && ch.unicode() <= u'F'; });
    const qsizetype signLen = (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) ? 1 : 0;
    const bool digitsOnly =
        t.size() > signLen && std::all_of(t.begin() + signLen, t.end(), [](QChar ch) { return IsDigitChar(ch); });
    // The order of tests decides the form: '$' and '#' first, then hex letters or "0x", then
    // commas or blanks; bare digits read as hexadecimal, so "255" gives 0x255.
    if (t[0] == QLatin1Char('$'))
        form = Form::Hex;
    else if (t[0] == QLatin1Char('#'))
        form = Form::Web;
    else if (hasHexLetter || upper.startsWith(QLatin1String("0X")))
        form = Form::Hex;
    else if (t.contains(QLatin1Char(',')) || t.contains(QLatin1Char(' ')))
        form = Form::Triple;
    else if (digitsOnly)
        form = Form::Hex;
    else
        return std::nullopt;

    switch (form) {
    case Form::Hex: {
        QString h = t;
        h.remove(QLatin1Char(' '));
        const qsizetype prefix = h.indexOf(QLatin1String("0x"), 0, Qt::CaseInsensitive);
        if (prefix >= 0)
            h.remove(prefix, 2);
        if (!h.startsWith(QLatin1Char('$')))
            h.prepend(QLatin1Char('$'));
        return ParseDollarHex(h);
    }
    case Form::Web: {
        QString w = t;
        w.remove(QLatin1Char(' ')).remove(QLatin1Char('#'));
        // A three-digit web colour doubles each digit: "#f80" becomes "ff8800".
        if (w.size() == 3) {
            QString expanded;
            for (const QChar ch : w)
                expanded += QString(2, ch);
            w = expanded;
        }
        if (w.size() != 6)
            return std::nullopt;
        const auto r = ParseHexPair(w, 0);
        const auto g = ParseHexPair(w, 1);
        const auto b = ParseHexPair(w, 2);
        if (!r || !g || !b)
            return std::nullopt;
        return RgbToColor(*r, *g, *b);
    }
    case Form::Triple: {
        // Blanks become separators, so "255 128 0" reads like "255,128,0".
        QString s = ReplaceAll(ReplaceAll(t, QStringLiteral("   "), QStringLiteral(" ")), QStringLiteral("  "),
                               QStringLiteral(" "));
        s.replace(QLatin1Char(' '), QLatin1Char(','));
        // Repeated, so blanks on both sides of a comma ("255 , 128") collapse too.
        while (s.contains(QLatin1String(",,")))
            s.replace(QLatin1String(",,"), QLatin1String(","));
        s.remove(QLatin1String("rgb"), Qt::CaseInsensitive).remove(QLatin1Char('(')).remove(QLatin1Char(')'));
        const qsizetype c1 = s.indexOf(QLatin1Char(','));
        const qsizetype c2 = c1 < 0 ? -1 : s.indexOf(QLatin1Char(','), c1 + 1);
        // Fewer than two commas cannot make three channels.
        if (c2 < 0)
            return std::nullopt;
        const auto r = ParseByte(s.left(c1));
        const auto g = ParseByte(s.mid(c1 + 1, c2 - c1 - 1));
        // Everything after the second comma must be one byte, so a fourth part fails ParseByte.
        const auto b = ParseByte(s.mid(c2 + 1));
        if (!r || !g || !b)
            return std::nullopt;
        return RgbToColor(*r, *g, *b);
    }
    }
    return std::nullopt;
}

} // namespace varnello
