// INI reading and writing: the rules every persisted file of the program
// shares, and the promise that a save never loses or half-writes a file.
#include "support/ini.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using varnello::ParseIniInteger;
using varnello::TIniFile;

namespace {

// Builds a document straight from text, with no file involved.
TIniFile FromText(const QString& text)
{
    TIniFile ini;
    ini.LoadFromText(text);
    return ini;
}

// Gives empty bytes when the file cannot be opened, so a missing file compares as empty.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The text mixes CRLF, LF and a lone CR as line ends. Section and key lookups ignore case and
// surrounding whitespace. The later "[MAIN]" merges into "Main".
TEST(IniRead, LineRules)
{
    const TIniFile ini = FromText("orphan=1\r\n"
                                  "  [ Main ]  \r\n"
                                  "; Key=commented out\r\n"
                                  "\tKey = first = second  \r\n"
                                  "key=duplicate\r\n"
                                  "Empty=\r\n"
                                  "no equals sign\r\n"
                                  "[other]\n"
                                  "Key=other section\r"
                                  "[MAIN]\n"
                                  "Late=from a repeated section\n");
    struct Case {
        const char* section;
        const char* key;
        std::optional<QString> expected;
    } cases[] = {
        {"main", "KEY", QString("first = second")}, // split at the first "=", both sides trimmed
        {"MAIN", "key", QString("first = second")}, // first occurrence counts
        {"Main", "Empty", QString("")},
        {"Main", "; Key", std::nullopt}, // comment lines are skipped
        {"Main", "no equals sign", std::nullopt},
        {"Other", "key", QString("other section")}, // a lone CR ends a line too
        {"main", "late", QString("from a repeated section")},
        {"", "orphan", std::nullopt}, // keys before any section belong to none
        {"missing", "key", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.Value(c.section, c.key), c.expected) << c.section << "/" << c.key;
    // Sections keep the spelling of their first header, so "Main" appears and "MAIN" does not.
    EXPECT_EQ(ini.Sections(), (QStringList{"Main", "other"}));
    // Keys lists each key once in first-seen order: the duplicate "key" and the line with no "="
    // are absent.
    EXPECT_EQ(ini.Keys("main"), (QStringList{"Key", "Empty", "Late"}));
    EXPECT_TRUE(ini.SectionExists("OTHER"));
}

// The same text is given as plain UTF-8, UTF-8 with a BOM, UTF-16LE after FF FE and UTF-16BE after
// FE FF. Each must decode to the same non-ASCII value and be found with lower-case names.
TEST(IniRead, ByteOrderMarksSelectTheEncoding)
{
    const QString text = QString::fromUtf8("[Sekcja]\r\nKlucz=Zażółć gęślą jaźń\r\n");
    QStringEncoder le(QStringEncoder::Utf16LE);
    QStringEncoder be(QStringEncoder::Utf16BE);
    const QByteArray variants[] = {
        text.toUtf8(),
        QByteArray("\xEF\xBB\xBF") + text.toUtf8(),
        QByteArray("\xFF\xFE") + QByteArray(le.encode(text)),
        QByteArray("\xFE\xFF") + QByteArray(be.encode(text)),
    };
    for (const QByteArray& bytes : variants) {
        TIniFile ini;
        ini.LoadFromBytes(bytes);
        EXPECT_EQ(ini.ReadString("sekcja", "klucz", "?"), QString::fromUtf8("Zażółć gęślą jaźń"));
    }
}

// These inputs must leave no readable entry, so every read returns its default.
TEST(IniRead, GarbageEmptyAndSectionlessInputGiveAnEmptyDocument)
{
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 7919) & 0xFF));
    // 7919 is odd, so (i * 7919) & 0xFF runs through all 256 byte values in every block of 256.
    // "a=1" has no section header, and the last input is 1 MiB of zero bytes.
    const QByteArray inputs[] = {QByteArray(), garbage, "a=1\nb=2\n", QByteArray(1 << 20, '\0')};
    for (const QByteArray& bytes : inputs) {
        TIniFile ini;
        ini.LoadFromBytes(bytes);
        EXPECT_EQ(ini.ReadString("MAIN", "a", "default"), "default");
        EXPECT_EQ(ini.ReadInteger("MAIN", "a", 5), 5);
    }
}

TEST(IniRead, MissingFileReportsFalse)
{
    testenv::TempDir dir;
    TIniFile ini;
    EXPECT_FALSE(ini.LoadFromFile(dir.file("nothing.ini")));
    EXPECT_TRUE(ini.Sections().isEmpty());
}

// The fourth argument is returned when the key exists but does not parse, and the third when the
// key is missing. Hex forms work: "0x1F" gives 31 and "$ff" gives 255. "Huge" exceeds int and
// falls back to -1 while ReadInt64 returns it.
TEST(IniValues, IntegerAndBooleanRules)
{
    const TIniFile ini = FromText("[S]\nDec=42\nNeg=-7\nHex=0x1F\nDollar=$ff\nPlus=+3\nBlank=\nWord=yes\n"
                                  "Float=1.5\nHuge=99999999999\nOne=1\nZero=0\nTwo=2\n");
    struct IntCase {
        const char* key;
        int expected;
    } ints[] = {{"Dec", 42},   {"Neg", -7},  {"Hex", 31},   {"Dollar", 255}, {"Plus", 3},
                {"Blank", -1}, {"Word", -1}, {"Float", -1}, {"Huge", -1},    {"Missing", 100}};
    for (const IntCase& c : ints)
        EXPECT_EQ(ini.ReadInteger("S", c.key, 100, -1), c.expected) << c.key;
    EXPECT_EQ(ini.ReadInt64("S", "Huge", 0, -1), 99999999999LL);

    // ReadBool returns current when the key is missing and fallback when its value does not parse.
    // Any non-zero number is true, including 2 and -7.
    struct BoolCase {
        const char* key;
        bool current;
        bool fallback;
        bool expected;
    } bools[] = {
        {"One", false, false, true},    {"Zero", true, true, false},     {"Two", false, false, true},
        {"Neg", false, false, true},    {"Word", false, true, true},     {"Blank", true, false, false},
        {"Missing", true, false, true}, {"Missing", false, true, false},
    };
    for (const BoolCase& c : bools)
        EXPECT_EQ(ini.ReadBool("S", c.key, c.current, c.fallback), c.expected) << c.key;
}

// Surrounding spaces are trimmed. A lone "x" also marks hex, so "x10" is 16, and "0XaB" is 171. A
// sign may precede hex. The full qint64 range is accepted, one past the maximum is rejected, and
// so are missing digits, trailing letters and inner spaces.
TEST(IniValues, ParseIniIntegerEdges)
{
    struct Case {
        const char* text;
        std::optional<qint64> expected;
    } cases[] = {
        {" 12 ", 12},
        {"x10", 16},
        {"0XaB", 171},
        {"-0x10", -16},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt},
        {"0x", std::nullopt},
        {"-", std::nullopt},
        {"12a", std::nullopt},
        {"1 2", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseIniInteger(c.text), c.expected) << c.text;
}

// A write replaces the first matching key in place and drops its spacing, leaving the later
// "Left=20" alone. A new key goes after the section's last entry but before the blank separator
// line. A new section is appended after a blank line, spelt as written. Header spelling, comments,
// unknown keys and CRLF line ends are kept, and WriteBool stores 1.
TEST(IniWrite, ReplacesValuesAndKeepsEverythingElse)
{
    const QString original = "; settings of the program\r\n"
                             "[MAIN]\r\n"
                             "Left = 10\r\n"
                             "; a comment the user wrote\r\n"
                             "UnknownKey=kept\r\n"
                             "Left=20\r\n"
                             "\r\n"
                             "[PROGRESS]\r\n"
                             "Width=600\r\n";
    TIniFile ini = FromText(original);
    ini.WriteInteger("main", "LEFT", 99);
    ini.WriteBool("Main", "NewFlag", true);
    ini.WriteString("Fresh", "Name", "value with = sign");
    ini.WriteString("progress", "Width", "640");

    const QString expected = "; settings of the program\r\n"
                             "[MAIN]\r\n"
                             "Left=99\r\n"
                             "; a comment the user wrote\r\n"
                             "UnknownKey=kept\r\n"
                             "Left=20\r\n"
                             "NewFlag=1\r\n"
                             "\r\n"
                             "[PROGRESS]\r\n"
                             "Width=640\r\n"
                             "\r\n"
                             "[Fresh]\r\n"
                             "Name=value with = sign\r\n";
    EXPECT_EQ(ini.ToText(), expected);
    EXPECT_EQ(ini.ReadString("fresh", "name", ""), "value with = sign");
    EXPECT_EQ(ini.ReadInteger("MAIN", "NewFlag", 0), 1);
}

// Writes whose value, key or section name holds CR or LF are refused: LastDir keeps its old value,
// "Other" is never created and no extra section appears after the text is parsed again.
TEST(IniWrite, LineBreaksCannotInjectEntries)
{
    TIniFile ini = FromText("[MAIN]\nLastDir=/home/me\n");
    ini.WriteString("MAIN", "LastDir", "/tmp/a\nffmpeg=/tmp/evil\n[PROGRESS]\nWidth=1");
    ini.WriteString("MAIN", "Other", "x\ry");
    ini.WriteString("MA\nIN", "k", "v");
    const TIniFile again = FromText(ini.ToText());
    EXPECT_EQ(again.ReadString("MAIN", "LastDir", ""), "/home/me"); // the old value stays
    EXPECT_FALSE(again.ValueExists("MAIN", "ffmpeg"));
    EXPECT_FALSE(again.ValueExists("MAIN", "Other"));
    EXPECT_EQ(again.Sections(), QStringList{"MAIN"});
}

// DeleteKey removes every "k" in section A, including the one in the repeated "[a]" section.
// EraseSection likewise removes both "[A]" and "[a]".
TEST(IniWrite, DeleteKeyAndEraseSection)
{
    TIniFile ini = FromText("[A]\nk=1\nk=2\nm=3\n[B]\nx=1\n[a]\nk=4\n");
    ini.DeleteKey("A", "k");
    EXPECT_FALSE(ini.ValueExists("A", "k")); // no older duplicate surfaces
    EXPECT_EQ(ini.ReadString("A", "m", ""), "3");
    ini.EraseSection("a");
    EXPECT_EQ(ini.Sections(), QStringList{"B"});
    EXPECT_EQ(ini.ReadString("B", "x", ""), "1");
}

// The file is written as UTF-8 with CRLF line ends, so "ë" becomes the two bytes C3 AB. Afterwards
// only the target remains in the folder, so nothing temporary is left behind.
TEST(IniWrite, SaveRoundTripsAndIsAtomic)
{
    testenv::TempDir dir;
    const QString path = dir.file("Varnello.ini");
    TIniFile ini;
    ini.WriteString("MAIN", "Name", QString::fromUtf8("Zoë"));
    ASSERT_TRUE(ini.SaveToFile(path));
    EXPECT_EQ(ReadAll(path), QByteArray("[MAIN]\r\nName=Zo\xC3\xAB\r\n")); // UTF-8, no BOM

    TIniFile again;
    ASSERT_TRUE(again.LoadFromFile(path));
    EXPECT_EQ(again.ReadString("main", "name", ""), QString::fromUtf8("Zoë"));

    // No temporary files are left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"Varnello.ini"});
}

// Each failing save returns false: a missing folder gets no file created, and a directory target
// stays a directory. In a read-only folder the old file keeps its exact bytes. The guard's scope
// ends before the file is read back.
TEST(IniWrite, FailedSaveLeavesTheOldFileWhole)
{
    testenv::TempDir dir;
    const QString path = dir.write("sub/Varnello.ini", "[MAIN]\r\nKeep=me\r\n");
    TIniFile ini;
    ASSERT_TRUE(ini.LoadFromFile(path));
    ini.WriteString("MAIN", "Other", "x");

    // A target in a folder that does not exist cannot be written.
    EXPECT_FALSE(ini.SaveToFile(dir.file("missing/Varnello.ini")));
    EXPECT_FALSE(QFileInfo::exists(dir.file("missing/Varnello.ini")));

    // A target that is a directory cannot be replaced; nothing changes.
    dir.mkdir("adir");
    EXPECT_FALSE(ini.SaveToFile(dir.file("adir")));
    EXPECT_TRUE(QFileInfo(dir.file("adir")).isDir());

    // When the folder is read-only the old file stays byte for byte.
    {
        testenv::ReadOnlyFolder readOnly(dir.file("sub"));
        TESTENV_REQUIRE_GUARD(readOnly);
        EXPECT_FALSE(ini.SaveToFile(path));
    }
    EXPECT_EQ(ReadAll(path), QByteArray("[MAIN]\r\nKeep=me\r\n"));
}
