// The helpers' texts are the program's visible output: every table here pins
// a width, rounding or separator that windows, reports and FFmpeg command
// lines rely on. The number and time tables run twice, under the C locale and
// under German (decimal comma), because the program's own texts must keep "."
// and its parsers must read both separators whatever the user's locale.
#include "support/textutil.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <optional>
#include <string>

using namespace varnello;

namespace {

// Converts to std::string so that gtest prints readable values on failure.
std::string S(const QString& s)
{
    return s.toStdString();
}

// The same conversion for lists, compared element by element.
std::vector<std::string> S(const QStringList& list)
{
    std::vector<std::string> out;
    for (const QString& s : list)
        out.push_back(s.toStdString());
    return out;
}

} // namespace

// ---- text helpers ------------------------------------------------------------

TEST(TextUtil, SplitToArrayKeepsInnerEmptyPiecesAndDropsAnEmptyTail)
{
    struct Case {
        QString text, sep;
        std::vector<std::string> expected;
    };
    // An empty text gives no pieces. Inner empty pieces stay, and only the trailing empty piece is
    // dropped: "," gives one empty piece. Pieces are not trimmed, and an empty separator returns
    // the whole text.
    const Case cases[] = {
        {"", ",", {}},        {"a,,b,", ",", {"a", "", "b"}}, {"a", ",", {"a"}},
        {",", ",", {""}},     {" a , b", ",", {" a ", " b"}}, {"a::b::", "::", {"a", "b"}},
        {"abc", "", {"abc"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(SplitToArray(c.text, c.sep)), c.expected) << S(c.text);
}

TEST(TextUtil, SplitToListAppendsTrimmedPieces)
{
    struct Case {
        QString text;
        std::vector<std::string> expected;
    };
    // Trimmed pieces are appended after the existing "old" entry; a trailing empty piece and an
    // all-blank text add nothing.
    const Case cases[] = {
        {"AVI,XVID,DIVX", {"old", "AVI", "XVID", "DIVX"}},
        {" AVI , XVID ,", {"old", "AVI", "XVID"}},
        {",", {"old", ""}},
        {"a,,b", {"old", "a", "", "b"}},
        {"", {"old"}},
        {"   ", {"old"}},
    };
    for (const Case& c : cases) {
        QStringList list{"old"};
        SplitToList(c.text, &list, ",");
        EXPECT_EQ(S(list), c.expected) << S(c.text);
    }
    SplitToList("a,b", nullptr, ","); // no list: nothing happens, no crash
}

TEST(TextUtil, SmallTextHelpers)
{
    // PadLeft never shortens: "abc" stays as it is at width 2.
    EXPECT_EQ(S(PadLeft("abc", 2, '0')), "abc");
    EXPECT_EQ(S(PadLeft("5", 3, '0')), "005");
    EXPECT_EQ(S(PadLeft("", 2, ' ')), "  ");

    EXPECT_EQ(S(SurroundText("Main", '[', ']')), "[Main]");
    // One boundary is removed from each side, and each side is handled on its own: "x]" loses only
    // its tail, and a lone "[" counts as the head.
    EXPECT_EQ(S(StripBoundaries("[[x]]", "[", "]")), "[x]");
    EXPECT_EQ(S(StripBoundaries("x]", "[", "]")), "x");
    EXPECT_EQ(S(StripBoundaries("[", "[", "]")), "");

    // Leading tab and \x01 and trailing \r\n are trimmed on both ends; the inner blank stays.
    EXPECT_EQ(S(UpperTrim(" \t\x01 \u00e4bc z \r\n")), "\u00e4BC Z"); // ASCII letters only
    // The bool selects case-insensitive removal: true removes both X and x.
    EXPECT_EQ(S(RemoveText("aXbxc", "x", true)), "abc");
    EXPECT_EQ(S(RemoveText("aXbxc", "x", false)), "aXbc");
    EXPECT_EQ(S(RemoveText("abc", "", true)), "abc");
    // Only one trailing slash is removed: "a//" becomes "a/".
    EXPECT_EQ(S(RemoveTrailingChar("a//", '/')), "a/");
    EXPECT_EQ(S(RemoveTrailingChar("", '/')), "");

    // Leading blanks are skipped, and the word ends at the first character that is neither letter
    // nor digit: '.' cuts "1.5" to "1" and ':' ends "Duration".
    EXPECT_EQ(S(FirstWord("  Stream #0:1")), "Stream");
    EXPECT_EQ(S(FirstWord("1.5 x")), "1");
    EXPECT_EQ(S(FirstWord("Duration:")), "Duration");
    EXPECT_EQ(S(FirstWord(" word ")), "word");

    // Positions are 1-based, with 0 for none: the last '.' in "a.b.c" is the fifth character, and
    // "a1" has its first non-digit at 1.
    EXPECT_EQ(LastCharPos("a.b.c", '.'), 4);
    EXPECT_EQ(LastCharPos("abc", '.'), 0);
    EXPECT_EQ(FirstNonDigitPos("123a"), 4);
    EXPECT_EQ(FirstNonDigitPos("123"), 0);
    EXPECT_EQ(FirstNonDigitPos(""), 0);
    EXPECT_EQ(FirstNonDigitPos("a1"), 1);
    // Only ASCII digits count as digits.
    EXPECT_FALSE(IsDigitChar(QChar(0x0663))); // Arabic-Indic three
    // Leading blanks are skipped before testing for a digit.
    EXPECT_TRUE(StartsWithDigit("  5x"));
    EXPECT_FALSE(StartsWithDigit("x5"));
    EXPECT_FALSE(StartsWithDigit(""));
}

TEST(TextUtil, ReplaceInvalidFileNameChars)
{
    struct Case {
        QString text;
        bool quotes;
        QString expected;
    };
    // Each of ?*:/\<>| becomes the replacement; the bool turns double quotes into single ones.
    const Case cases[] = {
        {"Track: why?", true, "Track_ why_"}, {"say \"hi\"", true, "say 'hi'"}, {"say \"hi\"", false, "say \"hi\""},
        {"?*:/\\<>|", true, "________"},      {"a\tb\x01", true, "a\tb\x01"}, // control characters are left alone
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(ReplaceInvalidFileNameChars(c.text, "_", c.quotes)), S(c.expected)) << S(c.text);
}

TEST(TextUtil, EscapeControlChars)
{
    struct Case {
        QString text;
        QString keep;
        QString want;
    };
    // Control characters become \x plus two upper-case hex digits per UTF-8 byte, so U+0085
    // becomes \xC2\x85. C0 characters, DEL and C1 characters are escaped. Characters listed in
    // keep pass through unchanged, as do U+00A0 and U+2028.
    const Case cases[] = {
        {"plain ünï.avi", "", "plain ünï.avi"},
        {"\x1b[31mred\x1b[0m.avi", "", "\\x1B[31mred\\x1B[0m.avi"},
        {"a\rb\nc\td", "", "a\\x0Db\\x0Ac\\x09d"},
        {"a\rb\nc\td", "\n\t", "a\\x0Db\nc\td"},
        {QString("nul") + QChar(0) + "del\x7f", "", "nul\\x00del\\x7F"},
        {QString("c1") + QChar(0x85) + QChar(0x9b), "", "c1\\xC2\\x85\\xC2\\x9B"},
        {QString("beyond") + QChar(0xa0) + QChar(0x2028), "", QString("beyond") + QChar(0xa0) + QChar(0x2028)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EscapeControlChars(c.text, c.keep), c.want) << qPrintable(c.want);
}

TEST(TextUtil, RandomHexStringShapeAndRange)
{
    // n bytes give 2n hex digits, joined per byte by the separator; the bool selects lower case.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}$").match(RandomHexString(4, "", false)).hasMatch());
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{2}(:[0-9a-f]{2}){2}$").match(RandomHexString(3, ":", true)).hasMatch());
    EXPECT_EQ(S(RandomHexString(0, ":", false)), "");

    // The byte FF is never drawn, and the items do vary.
    const QStringList items = RandomHexString(4000, " ", false).split(' ');
    ASSERT_EQ(items.size(), 4000);
    EXPECT_FALSE(items.contains("FF"));
    EXPECT_GT(QSet<QString>(items.begin(), items.end()).size(), 200);
}

// ---- integers ----------------------------------------------------------------

TEST(TextUtil, StrictIntegerParse)
{
    struct Case {
        QString text;
        std::optional<int> expected;
    };
    // Accepted: leading blanks, a sign, and hex with a $, 0x or X prefix, with the sign before the
    // prefix (-$10 is -16). Rejected: trailing blanks, fractions, a bare sign or prefix, a sign
    // after $, values outside int such as 2147483648 or $80000000, and non-ASCII digits.
    const Case cases[] = {
        {"123", 123},
        {"  -45", -45},
        {"\t+7", 7},
        {"$1A", 26},
        {"0x1a", 26},
        {"X10", 16},
        {"-$10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"$7FFFFFFF", 2147483647},
        {"2147483648", std::nullopt},
        {"$80000000", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"12 ", std::nullopt},
        {"12a", std::nullopt},
        {"1.5", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"$-1", std::nullopt},
        {QString(QChar(0x0663)), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StrToIntStrict(c.text), c.expected) << S(c.text);
        // IsIntegerText must agree with StrToIntStrict on every case.
        EXPECT_EQ(IsIntegerText(c.text), c.expected.has_value()) << S(c.text);
    }
}

TEST(TextUtil, SmallNumberHelpers)
{
    EXPECT_EQ(S(BoolToDigit(true)), "1");
    EXPECT_EQ(S(BoolToDigit(false)), "0");
    EXPECT_EQ(ClampInt(-5, 0, 10), 0);
    EXPECT_EQ(ClampInt(15, 0, 10), 10);
    EXPECT_EQ(ClampInt(5, 0, 10), 5);
    // PercentOf(200, 15) is 15% of 200, which is 30. PercentageOf reverses that, and a zero base
    // gives 0.
    EXPECT_DOUBLE_EQ(PercentOf(200, 15), 30);
    EXPECT_DOUBLE_EQ(PercentageOf(30, 200), 15);
    EXPECT_DOUBLE_EQ(PercentageOf(5, 0), 0);
    EXPECT_EQ(S(IntToStr(-1234567890123LL)), "-1234567890123");
    // The result exceeds 32 bits: 3,000,000 s is 3,000,000,000 ms.
    EXPECT_EQ(SecondsToMs(3000000), 3000000000LL);
    constexpr qint64 kMax = std::numeric_limits<qint64>::max(), kMin = std::numeric_limits<qint64>::min();
    EXPECT_EQ(SecondsToMs(kMax / 1000), kMax / 1000 * 1000);
    // One past the largest exact value saturates at the qint64 maximum, and the minimum stays at
    // the minimum.
    EXPECT_EQ(SecondsToMs(kMax / 1000 + 1), kMax);
    EXPECT_EQ(SecondsToMs(kMin), kMin);
    EXPECT_EQ(SecondsToMs(-5), -5000);
    // The maximum saturates to 9223372036854775 whole seconds, which is 2562047788015 h and 775 s,
    // that is 12 min 55 s.
    EXPECT_EQ(S(SecondsToClockText(kMax)), "2562047788015:12:55");
}

// ---- numbers and times under two locales ------------------------------------

namespace {

// Switches the process locale (C library and Qt's default) for one test and
// puts the previous one back afterwards.
class TextUtilLocale : public testing::TestWithParam<const char*> {
protected:
    // Both locales are saved before the switch. If the C library lacks the locale, the C one is
    // restored, the test is skipped and switched_ stays false, so TearDown does nothing.
    void SetUp() override
    {
        // The returned pointer may be overwritten by the next setlocale call, so it is copied into
        // a string at once.
        savedAll_ = std::setlocale(LC_ALL, nullptr);
        savedQt_ = QLocale();
        if (std::setlocale(LC_ALL, GetParam()) == nullptr) {
            std::setlocale(LC_ALL, savedAll_.c_str());
            GTEST_SKIP() << "locale " << GetParam() << " is not installed";
        }
        // Qt gets the name before the dot: "de_DE.UTF-8" becomes "de_DE", and "C" stays "C".
        QLocale::setDefault(QLocale(QString::fromLatin1(GetParam()).section('.', 0, 0)));
        switched_ = true;
    }
    void TearDown() override
    {
        if (!switched_)
            return;
        std::setlocale(LC_ALL, savedAll_.c_str());
        QLocale::setDefault(savedQt_);
    }

private:
    std::string savedAll_;
    QLocale savedQt_;
    bool switched_ = false;
};

} // namespace

// gtest parameter names allow only letters, digits and underscores, so the locale strings are
// renamed C and German.
INSTANTIATE_TEST_SUITE_P(Locales, TextUtilLocale, testing::Values("C", "de_DE.UTF-8"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param[0] == 'C' ? "C" : "German");
                         });

TEST_P(TextUtilLocale, SeparatorFollowsTheLocale)
{
    const char* expected = std::string(GetParam()) == "C" ? "." : ",";
    EXPECT_EQ(S(QString(LocaleDecimalSeparator())), expected);
}

TEST_P(TextUtilLocale, FileSizeToText)
{
    struct Case {
        qint64 bytes;
        const char* expected;
    };
    // Below 1024 the plain count is printed, at least two wide. From 1024 on, the largest unit the
    // value reaches is used, with two decimals and '.' under both locales. GiB is the largest
    // unit: the qint64 minimum is -2^33 GiB.
    const Case cases[] = {
        {0, " 0 bytes"},
        {5, " 5 bytes"},
        {512, "512 bytes"},
        {1023, "1023 bytes"},
        {1024, "1.00 KiB"},
        {1536, "1.50 KiB"},
        {1152, "1.13 KiB"},       // 1.125: halves away from zero
        {1048575, "1024.00 KiB"}, // unit chosen before rounding
        {1048576, "1.00 MiB"},
        {1073741823, "1024.00 MiB"},
        {1073741824, "1.00 GiB"},
        {2199023255552LL, "2048.00 GiB"},
        {-2048, "-2.00 KiB"},
        {-1073741824LL * 3 / 2, "-1.50 GiB"},
        {std::numeric_limits<qint64>::min(), "-8589934592.00 GiB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(FileSizeToText(c.bytes)), c.expected) << c.bytes;

    // The given unit text is used below 1024, and only non-negative sizes switch unit, so -2048
    // stays in bytes.
    EXPECT_EQ(S(FileSizeToTextUnit(5, " bytes")), " 5 bytes");
    EXPECT_EQ(S(FileSizeToTextUnit(1536, " B")), "1.50 KiB");
    EXPECT_EQ(S(FileSizeToTextUnit(-2048, " bytes")), "-2048 bytes");
}

TEST_P(TextUtilLocale, GroupThousands)
{
    struct Case {
        qint64 value;
        char sep;
        const char* expected;
    };
    // Digits are grouped by three from the right, the sign stays outside the groups, and the
    // separator is used as given whatever the locale.
    const Case cases[] = {
        {1234567, ' ', "1 234 567"},
        {123456, ' ', "123 456"},
        {100000, ' ', "100 000"},
        {1000, ' ', "1 000"},
        {999, ' ', "999"},
        {0, ' ', "0"},
        {9223372036854775807LL, ' ', "9 223 372 036 854 775 807"},
        {123456, '.', "123.456"}, // no separator in front, whatever it is
        {-1234, ' ', "-1 234"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(GroupThousands(c.value, QLatin1Char(c.sep))), c.expected) << c.value;
}

TEST_P(TextUtilLocale, ClockTexts)
{
    struct Case {
        qint64 ms;
        bool rounded;
        const char* expected;
    };
    // rounded rounds to the nearest second and carries into minutes and hours: 3599600 gives
    // 01:00:00, 59500 gives 00:01:00, but 59499 gives 00:00:59. Negatives show as zero, and hours
    // grow beyond two digits.
    const Case cases[] = {
        {3723456, true, "01:02:03"}, {3723456, false, "01:02:03.456"},    {3599600, true, "01:00:00"},
        {59500, true, "00:01:00"},   {59499, true, "00:00:59"},           {-1, false, "00:00:00.000"},
        {0, true, "00:00:00"},       {360000000, false, "100:00:00.000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(MsToClockText(c.ms, c.rounded)), c.expected) << c.ms << " rounded=" << c.rounded;

    EXPECT_EQ(S(SecondsToClockText(3661)), "01:01:01");
    EXPECT_EQ(S(SecondsToClockText(360000)), "100:00:00");
    EXPECT_EQ(S(SecondsToClockText(3000000)), "833:20:00"); // beyond 32-bit milliseconds

    struct SecCase {
        qint64 ms;
        int width;
        const char* expected;
    };
    // Whole seconds are zero-padded to width and three decimals always follow: 5 ms at width 4 is
    // 0000.005.
    const SecCase secCases[] = {
        {83500, 0, "83.500"},
        {83500, 4, "0083.500"},
        {5, 4, "0000.005"},
        {1000, 0, "1.000"},
    };
    for (const SecCase& c : secCases)
        EXPECT_EQ(S(MsToSecondsText(c.ms, c.width)), c.expected) << c.ms;
}

TEST_P(TextUtilLocale, ClockTextToSeconds)
{
    struct Case {
        const char* text;
        double expected;
    };
    // Either separator is accepted in the seconds, and blanks around the parts are allowed. No
    // colon, an empty text or an unreadable seconds part gives 0. An unreadable minutes part
    // counts as 0 (02:xx:10.5 is 7200 + 10.5), and "1:2" reads as 3600 s.
    const Case cases[] = {
        {"00:01:23.45", 83.45},
        {"00:00:05,5", 5.5},
        {"01:02:03", 3723},
        {" 00 : 00 : 07.25 ", 7.25},
        {"1:2", 3600},
        {"12345", 0},
        {"", 0},
        {"x:y:z", 0},
        {"00:00:1.2.3", 0},
        {"02:xx:10.5", 7210.5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ClockTextToSeconds(c.text), c.expected) << c.text;
}

TEST_P(TextUtilLocale, FloatParsers)
{
    struct Case {
        const char* text;
        double expected;
    };
    // Either separator, an exponent and a leading '.' are accepted. Mixed separators, grouping,
    // infinity, overflow (1e999) and inner blanks give the fallback -1.
    const Case anySep[] = {
        {"1.5", 1.5},    {"1,5", 1.5}, {"-2.25", -2.25}, {" 3.5 ", 3.5}, {"1e3", 1000}, {".5", 0.5}, {"1,5.3", -1},
        {"1.000,5", -1}, {"", -1},     {"abc", -1},      {"inf", -1},    {"1e999", -1}, {"1 5", -1},
    };
    for (const Case& c : anySep)
        EXPECT_DOUBLE_EQ(ParseFloatAnySeparator(c.text, -1), c.expected) << c.text;

    // IsFloatText speaks the locale's notation only: its separator is
    // accepted, the other one is not, and there is no thousands grouping.
    const QString sep = LocaleDecimalSeparator();
    const QString other = sep == "." ? "," : ".";
    EXPECT_TRUE(IsFloatText("1" + sep + "5"));
    EXPECT_TRUE(IsFloatText("-0" + sep + "5e-3"));
    EXPECT_TRUE(IsFloatText("+" + sep + "5"));
    EXPECT_TRUE(IsFloatText("42"));
    EXPECT_FALSE(IsFloatText("1" + other + "5"));
    EXPECT_FALSE(IsFloatText("1" + other + "000" + sep + "5"));
    EXPECT_FALSE(IsFloatText("1e"));
    EXPECT_FALSE(IsFloatText("-"));
    EXPECT_FALSE(IsFloatText(sep));
    EXPECT_FALSE(IsFloatText(""));
    EXPECT_FALSE(IsFloatText("nan"));
}

TEST_P(TextUtilLocale, PercentToFactorText)
{
    struct Case {
        int percent;
        const char* expected;
    };
    // The percent is divided by 100 and printed with two decimals and '.' in both locales: 5 gives
    // 0.05, 1234 gives 12.34.
    const Case cases[] = {{150, "1.50"}, {5, "0.05"}, {0, "0.00"}, {1000, "10.00"}, {-50, "-0.50"}, {1234, "12.34"}};
    for (const Case& c : cases)
        EXPECT_EQ(S(PercentToFactorText(c.percent)), c.expected) << c.percent;
}

TEST_P(TextUtilLocale, DateTimeToStampText)
{
    const QDateTime dt(QDate(2024, 1, 31), QTime(13, 45, 10, 123));
    // After the date come the date separator, the time separator, the separator between date and
    // time, and the one before the milliseconds; the bool adds the milliseconds.
    EXPECT_EQ(S(DateTimeToStampText(dt, true, "-", ";", "_", ".")), "2024-01-31_13;45;10.123");
    EXPECT_EQ(S(DateTimeToStampText(dt, false, "-", ";", "_", ".")), "2024-01-31_13;45;10");
    const QDateTime early(QDate(987, 3, 4), QTime(1, 2, 3, 4));
    // The year is not padded (987 stays 987). Month, day and time fields take two digits, and
    // milliseconds take three (4 gives 004).
    EXPECT_EQ(S(DateTimeToStampText(early, true, "", ":", " ", ",")), "9870304 01:02:03,004");
}

// ---- colours -----------------------------------------------------------------

TEST(TextUtil, ColorParts)
{
    // Red sits in the low byte: (255, 128, 0) is 0x0080FF.
    EXPECT_EQ(RgbToColor(255, 128, 0), 0x0080FFu);
    EXPECT_EQ(RgbToColor(256 + 1, -1, 512), 0x00FF01u); // each channel modulo 256
    const TRgb rgb = ColorToRgb(0x80123456u);           // high byte ignored, not resolved
    EXPECT_EQ(rgb.Red, 0x56);
    EXPECT_EQ(rgb.Green, 0x34);
    EXPECT_EQ(rgb.Blue, 0x12);
    EXPECT_EQ(GrayColor(128), 0x808080u);
    EXPECT_EQ(ResolveColor(0x123456u), 0x123456u);
    // A high byte of 0x80 names a system colour. ResolveColor maps the window colour to white and
    // the button face to F0F0F0, and an unknown index gives 0.
    EXPECT_EQ(ResolveColor(clSysWindow), 0xFFFFFFu);
    EXPECT_EQ(ResolveColor(clSysBtnFace), 0xF0F0F0u);
    EXPECT_EQ(ResolveColor(SystemColor(200)), 0u); // unknown index
}

TEST(TextUtil, ColorShifts)
{
    struct Case {
        const char* what;
        TColor result, expected;
    };
    // Shifts add per-channel deltas, clamped to 0..255. A zero delta returns a system colour
    // unchanged, while any other delta works on its low bytes. Lighten moves each channel toward
    // 255 by the percent: 200 at -200% gives 200 - 110 = 90. Brightness scales by the percent: 200
    // at +30% clamps to 255, and white darkened by 10% loses 25 to become 230.
    const Case cases[] = {
        {"no delta keeps a system colour", ShiftColor(clSysBtnFace, 0, 0, 0), clSysBtnFace},
        {"clamped per channel", ShiftColor(RgbToColor(250, 5, 100), 10, -10, 0), RgbToColor(255, 0, 100)},
        {"one delta for all", ShiftColor(RgbToColor(10, 20, 30), 5), RgbToColor(15, 25, 35)},
        {"shift does not resolve", ShiftColor(0x80000005u, 1, 0, 0), RgbToColor(6, 0, 0)},
        {"extreme deltas clamp",
         ShiftColor(RgbToColor(10, 20, 30), std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0),
         RgbToColor(0, 255, 30)},
        // (255 - 250) * 10% = 0.5 -> 0 and (255 - 240) * 10% = 1.5 -> 2: halves to even
        {"lighten halves to even", LightenColor(RgbToColor(250, 240, 0), 10), RgbToColor(250, 242, 26)},
        {"lighten fully", LightenColor(RgbToColor(1, 2, 3), 100), 0xFFFFFFu},
        {"lighten resolves", LightenColor(clSysBtnFace, 0), 0xF0F0F0u},
        {"lighten by a negative percent", LightenColor(RgbToColor(200, 0, 255), -200), RgbToColor(90, 0, 255)},
        // 7 * 50% = 3.5 -> 3: truncated
        {"brighter", ChangeColorBrightness(RgbToColor(200, 7, 0), 30, true), RgbToColor(255, 9, 0)},
        {"darker", ChangeColorBrightness(RgbToColor(200, 7, 0), 50, false), RgbToColor(100, 4, 0)},
        {"darker resolves", ChangeColorBrightness(clSysWindow, 10, false), RgbToColor(230, 230, 230)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST(TextUtil, TryParseColorText)
{
    struct Case {
        const char* text;
        std::optional<TColor> expected;
    };
    const TColor orange = RgbToColor(255, 128, 0);
    // Accepted forms: # with three or six hex digits (blanks ignored, #F0A doubles each digit); a
    // $, 0x or bare hex number taken as the raw value, keeping the system-colour byte; or three
    // decimal channels 0..255 split by commas or blanks. Wrong digit counts, signs, out-of-range
    // channels, names and blank text give nothing.
    const Case cases[] = {
        {"#FFF", 0xFFFFFFu},
        {"#F0A", RgbToColor(0xFF, 0x00, 0xAA)},
        {"#FF8000", orange},
        {" # FF 80 00 ", orange},
        {"#FFFFF", std::nullopt},
        {"#GG0000", std::nullopt},
        {"  $FF  ", 0x0000FFu}, // red: the number is the colour value
        {"$0000FF", 0x0000FFu},
        {"0x00FF00", 0x00FF00u},
        {"0X000000", 0x000000u}, // 0x-prefixed without letters is hexadecimal too
        {"808080", 0x808080u},
        {"$80000005", clSysWindow},
        {"$100000000", std::nullopt},
        {"-808080", std::nullopt},
        {"255,128,0", orange},
        {"255 128 0", orange},
        {"255   128    0", orange},
        {"255 , 128 , 0", orange},
        {"300,0,0", std::nullopt},
        {"1,2", std::nullopt},
        {"1,2,3,4", std::nullopt},
        {"-1,0,0", std::nullopt},
        {"rgb(255,0,0)", std::nullopt}, // the letter b makes it hexadecimal
        {"red", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"white!", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TryParseColorText(c.text), c.expected) << c.text;
}
