// The number, time, size and colour texts: every parser takes any text, and
// every formatter any value, without undefined behaviour. A number that
// parses formats and rounds without overflow.
#include "fuzzinput.h"
#include "support/ini.h"
#include "support/textutil.h"

#include <cmath>
#include <limits>

using namespace varnello;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Input in(data, size);
    // Three numbers written as text (what does not parse counts by its bytes),
    // then the text for the parsers.
    const qint64 n = fuzz::Int64Of(in.part());
    const double d = fuzz::RealOf(in.part());
    const int percent = int(fuzz::Int64Of(in.part()));
    const QString text = QString::fromUtf8(in.rest());

    if (const auto v = StrToIntStrict(text))
        fuzz::Check(IsIntegerText(text), "a strict integer is integer text", text);
    (void)ParseIniInteger(text);
    if (const auto v = ParseLocaleFloat(text)) {
        fuzz::Check(std::isfinite(*v), "a locale float is finite", text);
        (void)RoundHalfEven(*v);
    }
    (void)IsFloatText(text);
    if (const auto v = ParseFloatAny(text))
        (void)RoundHalfEven(*v);
    (void)ParseFloatAnySeparator(text, 1.5);
    (void)RoundHalfEven(ClockTextToSeconds(text));
    if (const auto c = TryParseColorText(text)) {
        (void)ResolveColor(*c);
        (void)ColorToRgb(*c);
        (void)LightenColor(*c, percent);
        (void)ChangeColorBrightness(*c, percent, percent & 1);
        // The harness's own negation must not overflow either.
        const int negated = percent == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -percent;
        (void)ShiftColor(*c, percent, negated, percent / 2);
    }

    // Values that come from files and tools, at their extremes.
    (void)RoundHalfEven(d);
    (void)IntToStr(n);
    (void)GroupThousands(n, u' ');
    (void)FileSizeToText(n);
    (void)MsToClockText(n, true);
    (void)MsToClockText(n, false);
    (void)SecondsToClockText(n);
    (void)MsToSecondsText(n, percent & 7);
    (void)SecondsToMs(n);
    (void)PadLeft(text, percent % 64, u'0');
    (void)PercentOf(d, double(percent));
    (void)PercentageOf(d, double(n));
    (void)PercentToFactorText(percent);
    (void)ClampInt(percent, -5, 5);
    (void)GrayColor(percent);
    (void)RgbToColor(percent, int(n), int(n >> 32));
    return 0;
}
