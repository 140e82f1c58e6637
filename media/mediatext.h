// Text and number readers of the media parsers: the exact rules by which tool
// output is accepted as an integer, a float or a clock time.
// A thin layer over the shared text helpers, in the forms the parsers use.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <limits>
#include <optional>

namespace varnello::mediatext {

QString Trim(const QString& s);      // removes every character <= ' ' at both ends
QString UpperTrim(const QString& s); // ASCII upper case, trimmed

// A 32-bit signed integer: leading blanks, optional sign, decimal digits or
// hexadecimal after "$", "0x" or "x"; nothing after. nullopt otherwise.
std::optional<int32_t> ParseInteger(const QString& s);
inline bool IsIntegerText(const QString& s)
{
    return ParseInteger(s).has_value();
}

// A decimal number written with "." or "," as separator (not both), optional
// sign and exponent. nullopt otherwise.
std::optional<double> ParseFloatAny(const QString& s);
inline double ParseFloatAnySeparator(const QString& s, double def)
{
    return ParseFloatAny(s).value_or(def);
}

double ClockTextToSeconds(const QString& t);
QString MsToClockText(int64_t ms, bool rounded);
QString FileSizeToText(int64_t n);
double PercentageOf(double part, double whole);
int64_t GetFileSizeSafe(const QString& fileName);
int FirstNonDigitPos(const QString& s); // 1-based, 0 when every character is a digit
void SplitToList(const QString& t, QStringList& list, const QString& sep);

// v limited to the range of T.
template <typename T> T ClampTo(int64_t v)
{
    if (v < static_cast<int64_t>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (v > static_cast<int64_t>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

// Rounding to the nearest integer, halves to the even neighbour.
int64_t RoundEven(double v);

// Text up to (not including) the first occurrence of what; all of s when absent.
QString CutBefore(const QString& s, const QString& what, Qt::CaseSensitivity cs = Qt::CaseSensitive);

} // namespace varnello::mediatext
