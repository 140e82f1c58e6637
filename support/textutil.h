// Text, number, time and colour helpers.
//
// Every file size, duration, clock text, FFmpeg factor and colour the program
// shows, saves or passes to a tool is produced here, so that the same value
// looks the same everywhere. The texts are part of the visible output: their
// widths, roundings and units are fixed, and numbers written by the program
// always use "." as the decimal point whatever the user's locale. Numbers read
// back from tools and files accept "." and ",".
//
// All helpers are stateless free functions that return a value for every
// input (false, 0, nullopt or the caller's default); none of them throws.
// Positions are 1-based; 0 means "not found".
//
// Locale: the decimal separator of the user's locale is read from the C
// library (localeconv(), i.e. LC_NUMERIC as set by setlocale; QCoreApplication
// sets it from the environment at start-up). The program never changes it.
// IsFloatText, ParseFloatAnySeparator, ClockTextToSeconds and
// PercentToFactorText all go through LocaleDecimalSeparator().
#pragma once

#include <QChar>
#include <QCollator>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace varnello {

// ---- text ----------------------------------------------------------------

// Alphabetical order for texts shown in lists: the user's locale, letter case
// ignored, accented letters beside their base letter. The C locale (code
// point order: "Z" before "b", "ä" after "z") gets English order instead.
QCollator AlphabeticalCollator();

// Removes every character at or below the space character from both ends.
QString TrimText(const QString& text);
// ASCII upper-casing: only a-z change.
QString UpperCaseAscii(const QString& text);

// left + text + right ("[" and "]" make an INI section header).
QString SurroundText(const QString& text, QChar left, QChar right);
// Removes the prefix (if the text starts with it), then the suffix (if the
// rest ends with it); each at most once. Case-sensitive.
QString StripBoundaries(const QString& text, const QString& prefix, const QString& suffix);
// Pieces between separators, untrimmed; an empty last piece is dropped
// ("a,,b," gives a, "", b). An empty text gives an empty list.
QStringList SplitToArray(const QString& text, const QString& separator);
// Appends the trimmed pieces to *list (nothing when list is null). Empty
// pieces before a separator are kept, an empty remainder is not.
void SplitToList(const QString& text, QStringList* list, const QString& separator);
QString UpperTrim(const QString& text);
QString RemoveText(const QString& text, const QString& what, bool ignoreCase);
// Drops the last character once when it equals ch.
QString RemoveTrailingChar(const QString& text, QChar ch);
// Left-pads to width with fill; never truncates.
QString PadLeft(const QString& text, int width, QChar fill);
// The trimmed text up to the first ",", ".", ":" or space.
QString FirstWord(const QString& text);
// For a terminal or a log: every control character (C0, DEL and C1) that is
// not in keep is written as the "\x1B" escapes of its UTF-8 bytes, the way a
// byte that is not UTF-8 is shown, so a name can neither colour the terminal
// nor break a line.
QString EscapeControlChars(const QString& text, const QString& keep = QString());
// A message of the program's for a terminal: its lines (CR LF or LF between
// them, as the language texts have them) stay lines, tabs stay, and every
// other control character is escaped as above.
QString TerminalText(const QString& text);
// Makes a text usable as a file name: with quotes set, '"' becomes "'"; then
// ? * : / \ < > | are each replaced by replacement. Control characters stay.
QString ReplaceInvalidFileNameChars(const QString& text, const QString& replacement, bool quotes);
// count two-digit hexadecimal items (each drawn from 0..254) joined by
// separator; upper case unless lower is set. Draws from the process-wide
// generator (QRandomGenerator::global()).
QString RandomHexString(int count, const QString& separator, bool lower);
int LastCharPos(const QString& text, QChar ch);
// Position of the first character outside "0"-"9"; 0 when there is none.
int FirstNonDigitPos(const QString& text);
bool IsDigitChar(QChar ch);
bool StartsWithDigit(const QString& text);

// ---- numbers ---------------------------------------------------------------

// Plain decimal digits, "-" before negatives, no grouping.
QString IntToStr(qint64 value);
// The strict integer parse: leading blanks, an optional sign, then decimal
// digits, or hexadecimal digits after "$", "0x" or "x" (either case); nothing
// after them; the value must fit a signed 32-bit integer. Instead of raising a
// conversion error it returns nullopt for any text IsIntegerText rejects;
// callers that need an error report it themselves.
std::optional<int> StrToIntStrict(const QString& text);
bool IsIntegerText(const QString& text);
// The whole text (blanks around it allowed) is a finite decimal number in the
// locale's notation: optional sign, digits with the locale decimal separator,
// optional exponent, no thousands separators.
bool IsFloatText(const QString& text);
// IsFloatText's parse; nullopt when it rejects the text.
std::optional<double> ParseLocaleFloat(const QString& text);
// Reads a number written with "." or ",": both are taken as the decimal
// separator. nullopt for a text that does not parse (also one holding both).
std::optional<double> ParseFloatAny(const QString& text);
// ParseFloatAny with defaultValue for a text that does not parse.
double ParseFloatAnySeparator(const QString& text, double defaultValue);
// Rounding to an integer as the program's texts do it: to the nearest, halves
// to the even neighbour. Not-a-number gives 0; values beyond the 64-bit range
// are held at its ends.
qint64 RoundHalfEven(double value);
// "1234567" -> "1 234 567" with a space separator. Negative values keep their
// sign in front of the grouped digits.
QString GroupThousands(qint64 value, QChar separator);
QString BoolToDigit(bool value);
int ClampInt(int value, int low, int high);
double PercentOf(double value, double percent);
// part * 100 / whole; 0 when whole is 0.
double PercentageOf(double part, double whole);
// An FFmpeg volume factor: 150 -> "1.50", 5 -> "0.05". Always ".".
QString PercentToFactorText(int percent);
// The decimal separator of the process's numeric locale ('.' if it has none).
QChar LocaleDecimalSeparator();

// ---- byte counts, durations, dates -----------------------------------------

// " 5 bytes", "512 bytes", "1.50 KiB", "1024.00 KiB", "2.00 MiB", "2048.00 GiB"
// (units of 1024, named so);
// "-" in front of negative counts. Two decimals rounded half away from zero;
// the unit is chosen before rounding.
QString FileSizeToText(qint64 bytes);
// As FileSizeToText with unit instead of " bytes" and without sign handling:
// negative counts are shown in bytes.
QString FileSizeToTextUnit(qint64 bytes, const QString& unit);
// "hh:mm:ss" (rounded to whole seconds) or "hh:mm:ss.zzz"; hours may exceed
// two digits; ms <= 0 gives the zero text.
QString MsToClockText(qint64 ms, bool rounded);
// "hh:mm:ss" from whole seconds, truncated.
QString SecondsToClockText(qint64 seconds);
// FFmpeg's "-ss"/"-t" form: seconds (padded with "0" to width) "." millis.
QString MsToSecondsText(qint64 ms, int width);
// Saturates at the ends of the 64-bit range.
qint64 SecondsToMs(qint64 seconds);
// "00:01:23.45" -> 83.45 ("," is accepted for the fraction); 0 without ":".
double ClockTextToSeconds(const QString& text);
// year dateSep MM dateSep dd dateTimeSep hh timeSep mm timeSep ss [msSep zzz].
QString DateTimeToStampText(const QDateTime& dt, bool withMs, const QString& dateSep, const QString& timeSep,
                            const QString& dateTimeSep, const QString& msSep);

// ---- colours -----------------------------------------------------------------

// Red in bits 0-7, green 8-15, blue 16-23. A value with bits 24-31 set names a
// system colour whose index is the low byte (as on Windows: 0x80000005 is the
// window background).
using TColor = quint32;

struct TRgb {
    int Red = 0;
    int Green = 0;
    int Blue = 0;
};

constexpr TColor SystemColor(int index)
{
    return 0x80000000u | (static_cast<TColor>(index) & 0xFFu);
}
inline constexpr TColor clSysWindow = SystemColor(5);
inline constexpr TColor clSysWindowText = SystemColor(8);
inline constexpr TColor clSysBtnFace = SystemColor(15);
inline constexpr TColor clSysBtnText = SystemColor(18);
inline constexpr TColor clSysHighlight = SystemColor(13);
inline constexpr TColor clSysHighlightText = SystemColor(14);

// The current red/green/blue of a colour. Linux has no system colour API the
// core may use (no Qt Gui here), so system colours come from a fixed palette
// of the classic Windows 10 defaults (window white, button face F0F0F0,
// highlight 0078D7, ...); an unknown index gives black.
TColor ResolveColor(TColor color);

// Each channel is taken modulo 256.
TColor RgbToColor(int red, int green, int blue);
// The low three bytes as they are (no resolution).
TRgb ColorToRgb(TColor color);
TColor GrayColor(int level);
// Adds each non-zero delta to its channel, clamped to 0..255; all deltas 0
// return the colour untouched (a system colour included).
TColor ShiftColor(TColor color, int redDelta, int greenDelta, int blueDelta);
TColor ShiftColor(TColor color, int delta);
// Moves each channel percent of the way to 255 (halves rounded to even).
TColor LightenColor(TColor color, int percent);
// Adds (lighter) or subtracts (percent * channel) div 100 per channel.
TColor ChangeColorBrightness(TColor color, int percent, bool lighter);
// Reads the colour texts of profile files: "$0000FF" and "0x00FF00"
// (hexadecimal, red in the low byte), "808080" (digits only: hexadecimal),
// "#FF8000" / "#F80" (web notation, red first), "255,128,0" / "255 128 0"
// (decimal triple). nullopt when the text is none of these; callers then use
// their own default. The functional form "rgb(...)" is not accepted.
std::optional<TColor> TryParseColorText(const QString& text);

} // namespace varnello
