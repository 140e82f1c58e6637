// The string table, the language files that ship with the program and the
// start-up choice of a language.
#include "core/appparams.h"
#include "lang/appstrings.h"
#include "lang/langinilist.h"
#include "support/ini.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace varnello;

namespace {

// "%s", "\n" and "\t" in the order they stand in a text.
QStringList Placeholders(const QString& text)
{
    // In this raw string, \\n matches a backslash followed by n, and \\t a backslash followed by
    // t. So the two-character escapes stored in the texts are found, not real line breaks. For the
    // stored English "Audio bitrate: %s\nBitrate must be an integer value!" the result is {"%s",
    // "\n"}.
    static const QRegularExpression re(QStringLiteral(R"(%s|\\n|\\t)"));
    QStringList found;
    // globalMatch walks the matches from left to right without overlap, so the list keeps the
    // order of the text. A text without marks gives an empty list.
    for (auto it = re.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    return found;
}

// Reads the language files from the lang folder under VARNELLO_SOURCE_DIR, so each test sees the
// files kept with the sources.
QString ShippedLangDir()
{
    return QStringLiteral(VARNELLO_SOURCE_DIR) + QStringLiteral("/lang");
}

// QStringEncoder writes no byte order mark unless asked to. The two bytes FF FE are therefore put
// in front by hand, so the loader can tell the file is UTF-16 little-endian.
QByteArray Utf16LeWithBom(const QString& text)
{
    QStringEncoder enc(QStringEncoder::Utf16LE);
    return QByteArray("\xFF\xFE", 2) + QByteArray(enc(text));
}

// A well-formed language file padded with comments beyond the size limit.
QByteArray OversizedLangFile()
{
    // The header is a valid language file, so only the size can make a reader reject it.
    QByteArray bytes = "[INFO]\nLangName_InEnglish=Big\nLangName_Native=Big\n[MAIN]\nReady=Big\n";
    // Each comment line is 80 bytes: ';', 78 dashes and '\n'.
    const QByteArray comment = ";" + QByteArray(78, '-') + "\n";
    // The loop stops at the first size past kMaxLangFileSize, so the result is above the limit by
    // at most 80 bytes.
    while (bytes.size() <= kMaxLangFileSize)
        bytes += comment;
    return bytes;
}

} // namespace

// LangEntries() is the table the tests walk. Each entry has a dotted Name, a Section, an optional
// Key, its English text, and Ref/Get to reach the matching field of a TAppStrings.
TEST(LangTable, RecordsAreCompleteAndKeysUnique)
{
    QMap<QString, int> perRecord;
    QSet<QString> names, keys;
    for (const TLangEntry& e : LangEntries()) {
        const QString name = QString::fromLatin1(e.Name);
        // The record is the part of Name before the first dot, so "Main.Ready" counts toward
        // "Main". A name without a dot counts under its whole self.
        perRecord[name.section(QLatin1Char('.'), 0, 0)]++;
        EXPECT_FALSE(names.contains(name)) << e.Name;
        names.insert(name);
        // Entries with a null Key are never read from a file, so only keyed entries take part in
        // the key check.
        if (e.Key) {
            // The key is upper-cased because the loader matches keys without regard to letter
            // case. The section is used as the table spells it.
            const QString key =
                QString::fromLatin1(e.Section) + QLatin1Char('/') + QString::fromLatin1(e.Key).toUpper();
            EXPECT_FALSE(keys.contains(key)) << e.Name;
            keys.insert(key);
        }
    }
    // The counts add up to 346 entries. Adding or removing a table entry means changing the count
    // of its record here.
    const QMap<QString, int> expected{{"Main", 219},    {"Errors", 5},         {"FileInfo", 41},
                                      {"Options", 29},  {"Progress", 21},      {"About", 2},
                                      {"ToolsInfo", 2}, {"DirectoryList", 14}, {"CheckUpdate", 13}};
    EXPECT_EQ(perRecord, expected);

    // A default-built TAppStrings already holds the English texts without loading any file.
    const TAppStrings s;
    EXPECT_EQ(s.LanguageName, "English");
    EXPECT_EQ(s.Main.UAuto, "AUTO");
    EXPECT_EQ(s.Main.btnStayOnTop, "");
    EXPECT_EQ(s.DirectoryList.colActive, "");
    // The built-in texts keep the quote and the two-character \n unexpanded; ExpandLangText turns
    // them into output later.
    EXPECT_EQ(s.Main.actExploreDirectory, "&Open directory \"%s\"");
    EXPECT_EQ(s.Main.AudioBitrateMustBeInteger, "Audio bitrate: %s\\nBitrate must be an integer value!");
    // By default ToolsInfo.actClose equals Errors.actClose, while CheckUpdate.actClose is "Close".
    EXPECT_EQ(s.ToolsInfo.actClose, s.Errors.actClose);
    EXPECT_EQ(s.CheckUpdate.actClose, "Close");
}

// Every shipped file: only known sections and keys, each key once, every key
// present, and the placeholders of the English text kept in number and order.
TEST(LangShippedFiles, MatchTheEnglishTable)
{
    // Both the section and the key are upper-cased, so lines from a file can be matched whatever
    // their letter case.
    QMap<QString, const TLangEntry*> known; // "SECTION/KEY" upper-cased
    for (const TLangEntry& e : LangEntries())
        if (e.Key)
            known.insert((QString::fromLatin1(e.Section) + "/" + QString::fromLatin1(e.Key)).toUpper(), &e);
    // INFO keys are not in the table and get their own allowed set. Only the first two are
    // required, as checked after each file; TRANSLATOR is optional.
    const QSet<QString> infoKeys{"LANGNAME_INENGLISH", "LANGNAME_NATIVE", "TRANSLATOR"};

    const QStringList files = QDir(ShippedLangDir()).entryList({"*.ini"}, QDir::Files, QDir::Name);
    // These three files must ship in any case; any other .ini in the folder is checked the same
    // way.
    for (const char* required : {"English.ini", "German.ini", "Polish.ini"})
        EXPECT_TRUE(files.contains(QLatin1String(required))) << required;

    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile f(ShippedLangDir() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The decoder records invalid byte sequences instead of failing at once, and hasError()
        // reports them after decoding.
        QStringDecoder strictUtf8(QStringDecoder::Utf8);
        // A leading UTF-8 byte order mark is allowed and cut off before decoding.
        const QString text = strictUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
        EXPECT_FALSE(strictUtf8.hasError()) << "not valid UTF-8";

        QString section;
        QSet<QString> seenSections, seenKeys;
        int lineNo = 0;
        // Lines are split on '\n' only. trimmed() then removes a trailing '\r', so files with CRLF
        // line ends pass as well.
        for (const QString& raw : text.split(QLatin1Char('\n'))) {
            ++lineNo;
            const QString line = raw.trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
                continue;
            // The section name is trimmed and upper-cased, so "[ Main ]" becomes "MAIN". A key
            // that comes before any section gets an empty section, and its id "/KEY" is unknown.
            if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
                section = line.mid(1, line.size() - 2).trimmed().toUpper();
                // Each section may appear only once per file.
                EXPECT_FALSE(seenSections.contains(section)) << "section twice, line " << lineNo;
                seenSections.insert(section);
                continue;
            }
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // A line that is not blank, a comment, a header or key=value fails the test, and so
            // does a line starting with '='. ASSERT ends the test at the first such line.
            ASSERT_GT(eq, 0) << "line " << lineNo << " is no key";
            const QString key = line.left(eq).trimmed().toUpper();
            // Only the text after the first '=' is the value, so an '=' inside a value stays part
            // of it.
            const QString value = line.mid(eq + 1).trimmed();
            const QString id = section + "/" + key;
            EXPECT_FALSE(seenKeys.contains(id)) << "key twice: " << id.toStdString();
            seenKeys.insert(id);
            // INFO keys are checked only against the allowed set, not for placeholders.
            if (section == "INFO") {
                EXPECT_TRUE(infoKeys.contains(key)) << "unknown key " << id.toStdString();
                continue;
            }
            const TLangEntry* e = known.value(id);
            if (!e) {
                ADD_FAILURE() << "unknown key " << id.toStdString() << " at line " << lineNo;
                continue;
            }
            // The translation must keep the marks of the English text in the same number and
            // order. For "…%s\nBitrate…", a translation that puts the \n before the %s gives
            // {"\n","%s"} and fails.
            EXPECT_EQ(Placeholders(value), Placeholders(QString::fromUtf8(e->English)))
                << e->Name << ": " << value.toStdString();
        }
        // Every keyed table entry must appear in every file. INFO keys in seenKeys are not checked
        // by this loop.
        for (auto it = known.cbegin(); it != known.cend(); ++it)
            EXPECT_TRUE(seenKeys.contains(it.key())) << "missing " << it.key().toStdString();
        EXPECT_TRUE(seenKeys.contains("INFO/LANGNAME_INENGLISH"));
        EXPECT_TRUE(seenKeys.contains("INFO/LANGNAME_NATIVE"));
    }
}

TEST(LangShippedFiles, EnglishFileEqualsBuiltInTexts)
{
    // Every field is first set to "x". After loading, any field the loader filled shows its
    // English text, and any field it skipped still shows "x".
    TAppStrings s;
    for (const TLangEntry& e : LangEntries())
        e.Ref(s) = QStringLiteral("x");
    // LanguageName is cleared, so the "English" expected after loading must come from the file,
    // not from the default.
    s.LanguageName.clear();
    ASSERT_TRUE(s.LoadFromFile(ShippedLangDir() + "/English.ini"));
    EXPECT_EQ(s.LanguageName, "English");
    for (const TLangEntry& e : LangEntries()) {
        // Keyed entries must equal their English text. The actClose entries without a key must
        // too, because loading copies Errors.actClose into them, as the reading-rules test shows.
        if (e.Key || QByteArray(e.Name).endsWith(".actClose"))
            EXPECT_EQ(e.Get(s), QString::fromUtf8(e.English)) << e.Name;
        else
            EXPECT_EQ(e.Get(s), "x") << e.Name << " is never read from a file";
    }
}

// Each translation must name its language, change texts that differ from the English, and leave
// UAuto at "AUTO". UAuto is never read from a file.
TEST(LangShippedFiles, TranslationsLoadAndNameTheirLanguage)
{
    struct Case {
        const char* File;
        const char* LanguageName;
    };
    for (const Case& c : {Case{"German.ini", "German"}, Case{"Polish.ini", "Polish"}}) {
        SCOPED_TRACE(c.File);
        TAppStrings s;
        ASSERT_TRUE(s.LoadFromFile(ShippedLangDir() + "/" + c.File));
        EXPECT_EQ(s.LanguageName, c.LanguageName);
        EXPECT_NE(s.Main.Ready, "Ready");
        EXPECT_NE(s.Main.FFmpegNotExists, TAppStrings().Main.FFmpegNotExists);
        EXPECT_EQ(s.Main.UAuto, "AUTO");
    }
}

// On Linux the shipped files say what these choices do here: power off,
// the XDG folders, shell scripts.
TEST(LangShippedFiles, NameWhatTheChoicesDoOnLinux)
{
    // The field names stand as they are. The expected texts are what each shipped file must hold
    // for those fields on this platform.
    const struct {
        const char* File;
        QString Shutdown, Music, Documents, SaveScript, ShellFilter;
    } cases[] = {
        {"English.ini", "Shut down the computer", "System folder: Music", "System folder: Documents",
         "Save &script file...", "Shell scripts (*.sh)"},
        {"German.ini", "Computer herunterfahren", "Systemordner: Musik", "Systemordner: Dokumente",
         "&Skriptdatei speichern...", "Shell-Skripte (*.sh)"},
        {"Polish.ini", "Wyłącz komputer", "Folder systemowy: Muzyka", "Folder systemowy: Dokumenty",
         "Zapisz plik &skryptu...", "Skrypty powłoki (*.sh)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        TAppStrings s;
        ASSERT_TRUE(s.LoadFromFile(ShippedLangDir() + "/" + c.File));
        EXPECT_EQ(s.Main.cbAfterConversion_CloseWindows, c.Shutdown);
        EXPECT_EQ(s.Main.OutDirMode_MyMusic, c.Music);
        EXPECT_EQ(s.Main.OutDirMode_MyDocuments, c.Documents);
        EXPECT_EQ(s.Main.actSaveBAT, c.SaveScript);
        EXPECT_EQ(s.Main.dlgSaveSH_Filter, c.ShellFilter);
        // The .bat filter text is still loaded, and in each file it ends in "(*.bat)".
        EXPECT_TRUE(s.Main.dlgSaveBAT_Filter.endsWith("(*.bat)")) << s.Main.dlgSaveBAT_Filter.toStdString();
    }
}

// Each case writes one file and names the entries it changes; every other
// entry must keep its English text.
TEST(LangLoadFromFile, ReadingRules)
{
    // Changed maps an entry Name to its text after loading. Entries not listed must still hold
    // English. LanguageName is what the file's INFO section names, or "" when the file names none.
    struct Case {
        const char* Name;
        QByteArray Bytes;
        QMap<QString, QString> Changed; // entry name -> text after loading
        QString LanguageName;
    };
    // The garbage bytes come from a fixed formula, so every run writes the same 4096 bytes.
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 7919 + 13) % 256));
    // Rules the cases pin down: a key counts only in its own section, and its first occurrence
    // wins. A value is everything after the first '=', with quotes and backslashes kept as
    // written. chKeepFileDates and KeepFileDates fill chKeepDates and KeepDates, while chKeepDates
    // itself is ignored. ToolsInfo and CheckUpdate close commands follow Errors.actClose. An empty
    // file or binary garbage changes nothing but still loads.
    const QList<Case> cases{
        {"only Ready", "[MAIN]\nReady=Fertig\n", {{"Main.Ready", "Fertig"}}, ""},
        {"letter case and blanks",
         "[info]\nlangname_inenglish =  German \n  [main]  \n  ready =  Fertig  \n",
         {{"Main.Ready", "Fertig"}},
         "German"},
        {"first occurrence counts", "[MAIN]\nReady=one\nReady=two\n", {{"Main.Ready", "one"}}, ""},
        {"comments and lines without =",
         "[MAIN]\n;Ready=comment\nno equals sign\nReady=a=b\n",
         {{"Main.Ready", "a=b"}},
         ""},
        {"quotes and escapes stay", "[MAIN]\nReady=\"x\\ny\"\n", {{"Main.Ready", "\"x\\ny\""}}, ""},
        {"empty value", "[MAIN]\nReady=\n", {{"Main.Ready", ""}}, ""},
        {"key read from its own section only",
         "[Errors]\nReady=no\n[Progress]\nCaption=Lauf\n",
         {{"Progress.Caption", "Lauf"}},
         ""},
        {"renamed keys",
         "[MAIN]\nchKeepFileDates=K1\nKeepFileDates=K2\nchKeepDates=no\n",
         {{"Main.chKeepDates", "K1"}, {"Main.KeepDates", "K2"}},
         ""},
        {"fields that are never read",
         "[MAIN]\nUAuto=x\ngbOutputDir=x\nrbOutDirIsInDir=x\n[ToolsInfo]\nactClose=x\n[CheckUpdate]\nactClose=x\n",
         {},
         ""},
        {"close commands follow the error log",
         "[Errors]\nactClose=Schliessen\n[ToolsInfo]\nactClose=Nein\n",
         {{"Errors.actClose", "Schliessen"},
          {"ToolsInfo.actClose", "Schliessen"},
          {"CheckUpdate.actClose", "Schliessen"}},
         ""},
        {"UTF-8 with BOM",
         "\xEF\xBB\xBF[MAIN]\nReady=Gotowy \xC5\xBC\xC3\xB3\xC5\x82w\n",
         {{"Main.Ready", QString::fromUtf8("Gotowy \xC5\xBC\xC3\xB3\xC5\x82w")}},
         ""},
        {"UTF-16 with BOM",
         Utf16LeWithBom(QString::fromUtf8(
             "[INFO]\r\nLangName_InEnglish=German\r\n[FileInfo]\r\nlblFileSize=Dateigr\xC3\xB6\xC3\x9F"
             "e:\r\n")),
         {{"FileInfo.lblFileSize", QString::fromUtf8("Dateigr\xC3\xB6\xC3\x9F"
                                                     "e:")}},
         "German"},
        {"empty file", "", {}, ""},
        {"binary garbage", garbage, {}, ""},
    };
    // Each case gets a fresh folder and a fresh TAppStrings, so no text carries over from an
    // earlier case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        testenv::TempDir dir;
        TAppStrings s;
        // LoadFromFile must return true for any readable file, even an empty one or one full of
        // garbage. dir.write returns the path it wrote.
        ASSERT_TRUE(s.LoadFromFile(dir.write("lang.ini", c.Bytes)));
        // A file without an INFO name still sets LanguageName, to "", replacing the default
        // "English".
        EXPECT_EQ(s.LanguageName, c.LanguageName);
        for (const TLangEntry& e : LangEntries()) {
            // value() falls back to the entry's English text for every entry the case does not
            // name.
            const QString expected = c.Changed.value(QString::fromLatin1(e.Name), QString::fromUtf8(e.English));
            EXPECT_EQ(e.Get(s), expected) << e.Name;
        }
    }
}

// Loading does not reset the texts to English first. A key missing from the second file keeps the
// text the first file gave it, here through the key chKeepFileDates. Only SetEN brings the English
// back.
TEST(LangLoadFromFile, MissingKeysKeepTheCurrentText)
{
    testenv::TempDir dir;
    const QString withKey = dir.write("a.ini", "[MAIN]\nchKeepFileDates=Datum behalten\nReady=Bereit\n");
    const QString withoutKey = dir.write("b.ini", "[MAIN]\nReady=Gotowy\n");

    TAppStrings s;
    ASSERT_TRUE(s.LoadFromFile(withKey));
    ASSERT_TRUE(s.LoadFromFile(withoutKey));
    EXPECT_EQ(s.Main.chKeepDates, "Datum behalten");
    EXPECT_EQ(s.Main.Ready, "Gotowy");

    // After SetEN the same file without the key leaves chKeepDates at its built-in English text.
    s.SetEN();
    ASSERT_TRUE(s.LoadFromFile(withoutKey));
    EXPECT_EQ(s.Main.chKeepDates, "Keep the dates of the original files");
}

// A file that cannot be read makes LoadFromFile return false and leaves every field as it was.
// LanguageName stays "English", unlike a readable file without INFO, which sets it to "".
TEST(LangLoadFromFile, FileThatCannotBeReadChangesNothing)
{
    testenv::TempDir dir;
    // The folder has a language-file name, so its name alone gives no hint that it cannot be read.
    const QString directory = dir.mkdir("German.ini");
    const QString oversized = dir.write("Big.ini", OversizedLangFile());
    for (const QString& name : {dir.file("missing.ini"), directory, oversized, QString()}) {
        SCOPED_TRACE(name.toStdString());
        TAppStrings s;
        s.Main.Ready = "kept";
        EXPECT_FALSE(s.LoadFromFile(name));
        EXPECT_EQ(s.Main.Ready, "kept");
        EXPECT_EQ(s.LanguageName, "English");
    }
}

// ExpandLangText turns the two-character \n into "\r\n" and \t into a tab. It fills the first %s
// with Value1 and the second with Value2, and an empty value simply removes its mark.
TEST(LangExpand, Cases)
{
    struct Case {
        QString Text, Value1, Value2, Expected;
    };
    const TAppStrings en;
    // More rules from these cases: a third %s stays as written. Substituted values are not scanned
    // again, so "%s" or "\n" inside a value stays literal. "%%s" gives "%v" because a percent sign
    // has no escape. Other backslashes stay unchanged.
    const QList<Case> cases{
        {en.Main.AudioBitrateMustBeInteger, "abc", "", "Audio bitrate: abc\r\nBitrate must be an integer value!"},
        {"a\\tb\\n\\nc", "", "", "a\tb\r\n\r\nc"},
        {"%s and %s", "one", "two", "one and two"},
        {"%s and %s", "one", "", "one and "},
        {"%s and %s", "", "", " and "},
        {"%s, %s, %s", "1", "2", "1, 2, %s"},
        {"no marks", "1", "2", "no marks"},
        {"Open directory \"%s\"", "/tmp/100%s\\n", "", "Open directory \"/tmp/100%s\\n\""},
        {"%s then %s", "%s", "x", "%s then x"},
        {"%%s", "v", "", "%v"},
        {"back\\slash", "", "", "back\\slash"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandLangText(c.Text, c.Value1, c.Value2), c.Expected) << c.Text.toStdString();
    // Called with the text alone, the values are empty, so each mark is removed: "x%sy" becomes
    // "xy".
    EXPECT_EQ(ExpandLangText("x%sy"), "xy");
}

TEST(LangSystemLanguage, LocaleToFileName)
{
    struct Case {
        const char* Locale;
        const char* File;
    };
    // The file is chosen by language alone, not by country. Portuguese of Portugal and of Brazil
    // share Portuguese_BR.ini. Serbian and Bosnian share Croatian.ini, and both Norwegian forms
    // share Norwegian.ini. Languages without a file, and the C locale, fall back to English.ini.
    const Case cases[] = {
        {"de_DE", "German.ini"},        {"de_AT", "German.ini"},        {"de_CH", "German.ini"},
        {"pt_PT", "Portuguese_BR.ini"}, {"pt_BR", "Portuguese_BR.ini"}, {"pl_PL", "Polish.ini"},
        {"en_US", "English.ini"},       {"en_GB", "English.ini"},       {"C", "English.ini"},
        {"sw_KE", "English.ini"},       {"ga_IE", "English.ini"},       {"hr_HR", "Croatian.ini"},
        {"sr_RS", "Croatian.ini"},      {"bs_BA", "Croatian.ini"},      {"nb_NO", "Norwegian.ini"},
        {"nn_NO", "Norwegian.ini"},     {"zh_CN", "Chinese.ini"},       {"zh_TW", "Chinese.ini"},
        {"es_MX", "Spanish.ini"},       {"fr_CA", "French.ini"},        {"uk_UA", "Ukrainian.ini"},
        {"be_BY", "Belarusian.ini"},    {"he_IL", "Hebrew.ini"},        {"vi_VN", "Vietnamese.ini"},
        {"sq_AL", "Albanian.ini"},      {"sl_SI", "Slovenian.ini"},     {"ja_JP", "Japanese.ini"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LangFileNameForLanguage(QLocale(QLatin1String(c.Locale)).language()), c.File) << c.Locale;
}

namespace {

// Builds the smallest file the language list accepts: both INFO names plus one MAIN text, encoded
// as UTF-8.
QByteArray LangFile(const QString& english, const QString& native, const QString& ready = "x")
{
    return QString("[INFO]\nLangName_InEnglish=%1\nLangName_Native=%2\n[MAIN]\nReady=%3\n")
        .arg(english, native, ready)
        .toUtf8();
}

} // namespace

// Six of the files written here should qualify. The others are left out: a file without INFO or
// with an empty English name, a file with a non-.ini extension, a file in a subfolder, binary
// content and an oversized file. Polish.INI shows the extension is matched without regard to case.
TEST(LangIniList, FindsLanguageFilesAndLooksThemUp)
{
    testenv::TempDir dir;
    dir.write("German.ini", LangFile("German", "Deutsch"));
    dir.write("Polish.INI", LangFile("Polish", "Polski"));
    dir.write("Spanish_A.ini", LangFile("Spanish", QString::fromUtf8("Espa\xC3\xB1ol")));
    dir.write("Spanish_B.ini", LangFile("Spanish (B)", QString::fromUtf8("Espa\xC3\xB1ol")));
    dir.write("Street.ini", LangFile("Street", QString::fromUtf8("Stra\xC3\x9F"
                                                                 "e")));
    dir.write("NoInfo.ini", "[MAIN]\nReady=x\n");
    dir.write("EmptyName.ini", "[INFO]\nLangName_InEnglish=\nLangName_Native=Leer\n");
    dir.write("NoNative.ini", "[INFO]\nLangName_InEnglish=Nameless\n");
    dir.write("Other.txt", LangFile("Text", "Text"));
    dir.write("sub/Sub.ini", LangFile("Sub", "Sub"));
    dir.write("Binary.ini", QByteArray("\x00\xFF\x01[INFO", 8));
    dir.write("Big.ini", OversizedLangFile());

    const TLangIniList list = PrepareLangIniList(dir.path());
    QStringList names;
    for (const TLangIniListItem& item : list.Items())
        names << QFileInfo(item.FileName).fileName();
    // NoNative.ini is listed even though it has no native name; only the English name is required.
    EXPECT_EQ(names, QStringList(
                         {"German.ini", "NoNative.ini", "Polish.INI", "Spanish_A.ini", "Spanish_B.ini", "Street.ini"}));

    const TLangIniListItem& german = list.GetItem(0);
    EXPECT_EQ(german.FileName, dir.file("German.ini"));
    EXPECT_EQ(german.LangName_InEnglish, "German");
    // DisplayName is the English name read from the file.
    EXPECT_EQ(german.DisplayName, "German");
    EXPECT_EQ(german.LangName_Native, "Deutsch");
    // Item 1 is NoNative.ini, whose missing native name reads as "".
    EXPECT_EQ(list.GetItem(1).LangName_Native, "");

    struct Lookup {
        bool ByNative;
        QString Name;
        const char* ExpectedFile; // nullptr: none
    };
    // Native names are matched after trimming and without regard to case, using full case mapping,
    // and the first of two equal names wins. An English name is not a native name, and "" finds
    // the item without one. File names are matched by short name only, trimmed and without regard
    // to case. A full path matches nothing, and neither does a file that is not in the list.
    const QList<Lookup> lookups{
        {true, "Deutsch", "German.ini"},
        {true, "  deutsch ", "German.ini"},
        {true, QString::fromUtf8("ESPA\xC3\x91OL"), "Spanish_A.ini"}, // the first of two equal names
        {true, "STRASSE", "Street.ini"},                              // full case mapping
        {true, "Polish", nullptr},
        {true, "", "NoNative.ini"},
        {false, "german.INI", "German.ini"},
        {false, " polish.ini ", "Polish.INI"},
        {false, dir.file("German.ini"), nullptr},
        {false, "NoInfo.ini", nullptr},
    };
    for (const Lookup& l : lookups) {
        SCOPED_TRACE(l.Name.toStdString());
        const TLangIniListItem* item =
            l.ByNative ? list.GetItemByNativeName(l.Name) : list.GetItemByShortFileName(l.Name);
        if (!l.ExpectedFile)
            EXPECT_EQ(item, nullptr);
        else
            EXPECT_EQ(item ? QFileInfo(item->FileName).fileName() : QString(), l.ExpectedFile);
    }

    // Built with the section and key to read, this list takes the extension with its dot. Only
    // Other.txt qualifies, named by its LangName_InEnglish.
    TLangIniList dotted(kLangInfoSection, kLangNameInEnglishKey);
    dotted.AddIniFilesFromDir(dir.path(), ".txt");
    ASSERT_EQ(dotted.Count(), 1);
    EXPECT_EQ(dotted.GetItem(0).DisplayName, "Text");

    // A missing folder or an empty path gives an empty list, not an error.
    EXPECT_EQ(PrepareLangIniList(dir.file("missing")).Count(), 0);
    EXPECT_EQ(PrepareLangIniList(QString()).Count(), 0);
}

TEST(LangInit, StartUpChoice)
{
    struct Case {
        const char* Name;
        const char* Settings; // nullptr: no settings file
        QLocale::Language System;
        const char* LanguageIni;
        const char* Ready;
    };
    // No settings file, or an empty one, counts as a first run: the system language picks the
    // file, or English stays when there is none. With Left=0, a stored LanguageIni wins, and
    // without one English stays. A missing, malformed or 100 Left picks by the system language,
    // even over a stored file. A stored file that does not exist is kept in LanguageIni, but the
    // texts stay English.
    const Case cases[] = {
        {"first run, German system", nullptr, QLocale::German, "German.ini", "Bereit"},
        {"first run, Portuguese system", nullptr, QLocale::Portuguese, "Portuguese_BR.ini", "Pronto"},
        {"first run, no file for the language", nullptr, QLocale::Swahili, "", "Ready"},
        {"Left 0 without LanguageIni", "[MAIN]\nLeft=0\n", QLocale::German, "", "Ready"},
        {"Left 100 without LanguageIni", "[MAIN]\nLeft=100\n", QLocale::German, "German.ini", "Bereit"},
        {"Left missing", "[MAIN]\nLanguageIni=Portuguese_BR.ini\n", QLocale::German, "German.ini", "Bereit"},
        {"Left malformed", "[MAIN]\nLeft=abc\n", QLocale::German, "German.ini", "Bereit"},
        {"stored language wins", "[MAIN]\nLeft=0\nLanguageIni=Portuguese_BR.ini\n", QLocale::German,
         "Portuguese_BR.ini", "Pronto"},
        {"stored file missing", "[MAIN]\nLeft=0\nLanguageIni=Klingon.ini\n", QLocale::German, "Klingon.ini", "Ready"},
        {"empty settings file", "", QLocale::German, "German.ini", "Bereit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        testenv::TempDir dir;
        TAppParams params;
        // Each case gets a fresh lang folder with the same two files, so the list always counts 2.
        params.LangDir = dir.mkdir("lang");
        dir.write("lang/German.ini", LangFile("German", "Deutsch", "Bereit"));
        dir.write("lang/Portuguese_BR.ini",
                  LangFile("Portuguese (Brazil)", QString::fromUtf8("Portugu\xC3\xAAs"), "Pronto"));
        params.IniName = dir.file("Varnello.ini");
        if (c.Settings)
            dir.write("Varnello.ini", c.Settings);

        TAppStrings strings;
        TLangIniList list;
        // The system language is passed in, so the result does not depend on the locale of the
        // machine running the test.
        InitLang(strings, list, params, c.System);
        EXPECT_EQ(list.Count(), 2);
        EXPECT_EQ(params.LanguageIni, c.LanguageIni);
        EXPECT_EQ(strings.Main.Ready, c.Ready);
    }
}

// A settings file beyond the loader's size limit is not read at start-up at
// all, not even for its language: the first-run choice applies.
TEST(LangInit, OversizedSettingsFileIsNotRead)
{
    testenv::TempDir dir;
    TAppParams params;
    params.LangDir = dir.mkdir("lang");
    dir.write("lang/German.ini", LangFile("German", "Deutsch", "Bereit"));
    dir.write("lang/Portuguese_BR.ini", LangFile("Portuguese (Brazil)", "Portugues", "Pronto"));
    QByteArray big = "[MAIN]\nLeft=0\nLanguageIni=Portuguese_BR.ini\n;";
    // The file exceeds kMaxIniFileSize by the length of its header plus one byte. Left=0 and the
    // stored Portuguese would otherwise win.
    big.append(QByteArray(kMaxIniFileSize, 'x'));
    params.IniName = dir.write("Varnello.ini", big);

    TAppStrings strings;
    TLangIniList list;
    InitLang(strings, list, params, QLocale::German);
    EXPECT_EQ(params.LanguageIni, "German.ini");
    EXPECT_EQ(strings.Main.Ready, "Bereit");
}

TEST(LangInit, MissingLanguageDirectoryKeepsEnglish)
{
    testenv::TempDir dir;
    TAppStrings strings;
    TLangIniList list;
    TAppParams params;
    // The lang folder is never created, so there is nothing to list or load.
    params.LangDir = dir.file("lang");
    params.IniName = dir.file("Varnello.ini");
    InitLang(strings, list, params, QLocale::German);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(params.LanguageIni, "");
    EXPECT_EQ(strings.Main.Ready, "Ready");
    EXPECT_EQ(strings.LanguageName, "English");
}
