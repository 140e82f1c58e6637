// Small text and path helpers the settings code needs before the shared
// helper modules exist. Private to settings/: nothing outside includes it,
// and it goes away once the shared helpers take over.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace varnello::settings_detail {

// Colour value: red in bits 0-7, green 8-15, blue 16-23.
inline quint32 Rgb(int r, int g, int b)
{
    // Each channel is masked to 8 bits before it is shifted, so out-of-range input wraps instead
    // of spilling into the next channel. For example, Rgb(1,2,3) is 0x030201 and Rgb(256,0,0) is
    // 0.
    return quint32(r & 0xFF) | (quint32(g & 0xFF) << 8) | (quint32(b & 0xFF) << 16);
}
inline int RedOf(quint32 c)
{
    return int(c & 0xFF);
}
inline int GreenOf(quint32 c)
{
    return int((c >> 8) & 0xFF);
}
inline int BlueOf(quint32 c)
{
    return int((c >> 16) & 0xFF);
}

inline QString UpperTrim(const QString& s)
{
    return s.toUpper().trimmed();
}

// The trimmed text up to the first ",", ".", ":" or blank.
inline QString FirstWord(const QString& s)
{
    // Trimming comes first, so leading blanks never yield an empty word. Tabs are not separators:
    // "a\tb" comes back whole.
    const QString t = s.trimmed();
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == u',' || c == u'.' || c == u':' || c == u' ')
            return t.left(i);
    }
    return t;
}

inline QString StripBoundaries(QString s, const QString& prefix, const QString& suffix)
{
    // Each boundary is removed at most once, and an empty prefix or suffix leaves the text as it
    // is.
    if (!prefix.isEmpty() && s.startsWith(prefix))
        s.remove(0, prefix.size());
    if (!suffix.isEmpty() && s.endsWith(suffix))
        s.chop(suffix.size());
    return s;
}

// One trailing "." and then one trailing "/" removed.
inline QString NormalizeDirName(QString s)
{
    // Only one of each is removed, in this order: "dir/." becomes "dir", and "/" becomes "". A
    // full stop that ends a name is dropped too, so "Vol." becomes "Vol".
    if (s.endsWith(u'.'))
        s.chop(1);
    if (s.endsWith(u'/'))
        s.chop(1);
    return s;
}

inline QString PadLeft(const QString& s, int width, QChar fill)
{
    // This never shortens the text. For example, PadLeft("7", 3, '0') is "007" and PadLeft("1234",
    // 3, '0') stays "1234".
    return s.size() < width ? QString(width - s.size(), fill) + s : s;
}

// Leading blanks, optional sign, decimal digits or hex after "$", "0x" or "x";
// nothing after them; the value fits 32 bits.
inline std::optional<int> TryParseInt32(const QString& text)
{
    QString t = text;
    int i = 0;
    while (i < t.size() && t.at(i) == u' ')
        ++i;
    t = t.mid(i);
    bool negative = false;
    if (!t.isEmpty() && (t.at(0) == u'+' || t.at(0) == u'-')) {
        negative = t.at(0) == u'-';
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(u'$')) {
        base = 16;
        t.remove(0, 1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    } else if (t.startsWith(u'x', Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 1);
    }
    // Over-long text is refused before the loop. The check inside the loop stops as soon as the
    // value passes 0xFFFFFFFF, so the 64-bit accumulator cannot overflow.
    if (t.isEmpty() || t.size() > 20)
        return std::nullopt;
    qint64 v = 0;
    for (const QChar c : t) {
        const char16_t u = c.toLower().unicode();
        int d = -1;
        if (u >= u'0' && u <= u'9')
            d = u - u'0';
        else if (base == 16 && u >= u'a' && u <= u'f')
            d = u - u'a' + 10;
        if (d < 0)
            return std::nullopt;
        v = v * base + d;
        if (v > qint64(0xFFFFFFFF))
            return std::nullopt;
    }
    // Unsigned hex is reinterpreted as a bit pattern, so "$FFFFFFFF" gives -1. Signed hex takes
    // the range check below, so "-$10" gives -16.
    if (base == 16 && !negative)
        return int(quint32(v)); // hexadecimal may spell the full 32-bit pattern
    if (negative)
        v = -v;
    // Decimal text up to 4294967295 survives the loop but is refused here; "-2147483648" is
    // accepted.
    if (v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return int(v);
}
inline bool IsIntegerText(const QString& t)
{
    return TryParseInt32(t).has_value();
}

// Each channel moves by percent of its own value, truncated, and is then clamped to 0..255. With
// 10 percent lighter, 200 becomes 220 and 250 becomes 255. A zero channel never changes.
inline quint32 ChangeColorBrightness(quint32 c, int percent, bool lighter)
{
    auto ch = [&](int x) {
        const int d = (percent * x) / 100;
        x = lighter ? x + d : x - d;
        return x < 0 ? 0 : (x > 255 ? 255 : x);
    };
    return Rgb(ch(RedOf(c)), ch(GreenOf(c)), ch(BlueOf(c)));
}

inline bool TryParseHexByte(const QString& s, int& out)
{
    bool ok = false;
    out = s.toInt(&ok, 16);
    // Exactly two hex digits are required, so "F" and "0FF" both fail.
    return ok && s.size() == 2 && out >= 0 && out <= 255;
}

// Colour texts of profile files: "$BBGGRR", "#RRGGBB", "#RGB", "r,g,b", "r g b".
inline std::optional<quint32> TryParseColorText(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const QString up = t.toUpper();
    enum { Hex, Web, Triple, Fail } form = Fail;
    auto hasHexLetter = [&] {
        for (const QChar c : up)
            if (c >= u'A' && c <= u'F')
                return true;
        return false;
    };
    auto digitsOnly = [&] {
        QString d = t;
        if (d.startsWith(u'-') || d.startsWith(u'+'))
            d.remove(0, 1);
        if (d.isEmpty())
            return false;
        for (const QChar c : d)
            if (c < u'0' || c > u'9')
                return false;
        return true;
    };
    // The tests run in this order: a "$" or "#" prefix, then any letter A-F, then a comma or
    // blank, then digits only. So "1A,2,3" is taken as hex and fails there, and a bare "255" is
    // read as hex 0x255. Text that fits none of these, such as "G", stays Fail.
    if (t.startsWith(u'$'))
        form = Hex;
    else if (t.startsWith(u'#'))
        form = Web;
    else if (hasHexLetter())
        form = Hex;
    else if (t.contains(u',') || t.contains(u' '))
        form = Triple;
    else if (digitsOnly())
        form = Hex;
    if (form == Hex) {
        t.remove(u' ');
        const int p = t.indexOf(QLatin1String("0x"), 0, Qt::CaseInsensitive);
        if (p >= 0)
            t.remove(p, 2);
        if (t.startsWith(u'$'))
            t.remove(0, 1);
        // The hex value is returned as it stands, in the same layout as Rgb, so "$0000FF" is pure
        // red. At most 8 digits are accepted.
        if (t.isEmpty() || t.size() > 8)
            return std::nullopt;
        bool ok = false;
        const quint32 v = t.toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        return v;
    }
    if (form == Web) {
        t.remove(u' ');
        t.remove(u'#');
        // The short form doubles each digit: "#F80" becomes "FF8800", which is Rgb(255,136,0).
        if (t.size() == 3)
            t = QString(2, t[0]) + QString(2, t[1]) + QString(2, t[2]);
        if (t.size() != 6)
            return std::nullopt;
        int r, g, b;
        if (!TryParseHexByte(t.mid(0, 2), r) || !TryParseHexByte(t.mid(2, 2), g) || !TryParseHexByte(t.mid(4, 2), b))
            return std::nullopt;
        return Rgb(r, g, b);
    }
    if (form == Triple) {
        // Blanks turn into commas and doubled commas collapse before "rgb" and the brackets go.
        // For example, "rgb(1, 2, 3)" becomes "rgb(1,,2,,3)", then "rgb(1,2,3)", then "1,2,3".
        t.replace(QLatin1String("   "), QLatin1String(" "));
        t.replace(QLatin1String("  "), QLatin1String(" "));
        t.replace(u' ', u',');
        t.replace(QLatin1String(",,"), QLatin1String(","));
        t.remove(QLatin1String("rgb"), Qt::CaseInsensitive);
        t.remove(u'(');
        t.remove(u')');
        const int c1 = t.indexOf(u',');
        const int c2 = c1 < 0 ? -1 : t.indexOf(u',', c1 + 1);
        if (c1 < 0 || c2 < 0)
            return std::nullopt;
        // The third part is everything after the second comma, so "1,2,3,4" fails because "3,4" is
        // not an integer.
        const QString parts[3] = {t.left(c1), t.mid(c1 + 1, c2 - c1 - 1), t.mid(c2 + 1)};
        int v[3];
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            v[i] = parts[i].toInt(&ok, 10);
            if (!ok || v[i] < 0 || v[i] > 255)
                return std::nullopt;
        }
        return Rgb(v[0], v[1], v[2]);
    }
    return std::nullopt;
}

} // namespace varnello::settings_detail
