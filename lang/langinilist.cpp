/*
 * Builds the list of translation files in a language directory and chooses which one is loaded at
 * start-up or on a switch. AddIniFilesFromDir collects files with the wanted extension and sorts
 * them by name regardless of case. It keeps each file whose display-name key is non-empty, and the
 * two lookups scan that list in order. InitLang rebuilds the list, then either reloads the file
 * the settings remember or maps the system language to a file. SwitchLanguage resets the texts to
 * English before any file is laid over them.
 */
#include "lang/langinilist.h"

#include "core/appparams.h"
#include "lang/appstrings.h"
#include "support/fileutil.h"
#include "support/ini.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace varnello {

namespace {

// Both sides of every lookup go through this, so " german.ini " and "GERMAN.INI" count as equal.
QString CompareForm(const QString& s)
{
    return s.trimmed().toUpper();
}

// The settings file has never been saved by the program when it is missing or
// when its window position is missing (or not 0).
bool IsFirstRun(const TIniFile& settings, bool settingsExist)
{
    // Without a loaded settings file the INI object is never read, so an empty one does no harm
    // here.
    return !settingsExist || settings.ReadBool(QStringLiteral("MAIN"), QStringLiteral("Left"), true, true);
}

QString LangFilePath(const QString& langDir, const QString& name)
{
    return QDir(langDir).filePath(name);
}

} // namespace

// AddIniFilesFromDir reads the section and key stored here from each file to decide whether the
// file is kept and what its DisplayName is.
TLangIniList::TLangIniList(const QString& sectionWithDisplayName, const QString& displayNameID)
    : SectionWithDisplayName(sectionWithDisplayName), DisplayNameID(displayNameID)
{
}

void TLangIniList::AddIniFilesFromDir(const QString& dir, const QString& ext)
{
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return;
    QString e = ext;
    // "ini" and ".ini" both become the pattern "*.ini".
    if (e.startsWith(QLatin1Char('.')))
        e.remove(0, 1);
    QStringList names;
    FindFilesRecursive(QStringLiteral("*.") + e, dir, names, 0);
    // Name order stands in for the alphabetical listing the user expects; the
    // directory's own order is arbitrary here.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& name : std::as_const(names)) {
        const QFileInfo fi(name);
        TIniFile ini;
        // A file that is not a candidate or cannot be loaded is skipped silently; no error reaches
        // the caller.
        if (!IsLangFileCandidate(fi.absoluteFilePath()) || !ini.LoadFromFile(fi.absoluteFilePath()))
            continue;
        // An empty or missing value is what excludes a file, for example an INI in the directory
        // that lacks the key.
        const QString display = ini.ReadString(SectionWithDisplayName, DisplayNameID, QString());
        if (display.isEmpty())
            continue;
        TLangIniListItem item;
        item.FileName = fi.absoluteFilePath();
        item.DisplayName = display;
        item.LangName_InEnglish = ini.ReadString(kLangInfoSection, kLangNameInEnglishKey, QString());
        item.LangName_Native = ini.ReadString(kLangInfoSection, kLangNameNativeKey, QString());
        // Items are appended after any already present, so reading the same directory twice lists
        // every file twice.
        items_.push_back(std::move(item));
    }
}

const TLangIniListItem* TLangIniList::GetItemByNativeName(const QString& name) const
{
    const QString wanted = CompareForm(name);
    // Linear scan that returns the first match. The pointer points into the vector, so it may
    // become invalid once Add or AddIniFilesFromDir makes the vector grow.
    for (const TLangIniListItem& item : items_)
        if (CompareForm(item.LangName_Native) == wanted)
            return &item;
    return nullptr;
}

const TLangIniListItem* TLangIniList::GetItemByShortFileName(const QString& shortFileName) const
{
    const QString wanted = CompareForm(shortFileName);
    for (const TLangIniListItem& item : items_)
        if (CompareForm(QFileInfo(item.FileName).fileName()) == wanted)
            return &item;
    return nullptr;
}

TLangIniList PrepareLangIniList(const QString& langDir)
{
    // The key that admits a file is the English language name, so each item's DisplayName equals
    // its LangName_InEnglish.
    TLangIniList list(kLangInfoSection, kLangNameInEnglishKey);
    list.AddIniFilesFromDir(langDir, QStringLiteral("ini"));
    return list;
}

QString LangFileNameForLanguage(QLocale::Language language)
{
    // Windows keys the choice on the primary language of the locale; Qt splits
    // a few of those into several languages, which share one file here.
    struct Row {
        QLocale::Language Language;
        const char* FileName;
    };
    // Searched front to back, and the first matching row wins. Several languages may share a file:
    // QLocale::Serbian and QLocale::Bosnian both give "Croatian.ini".
    static const Row kRows[] = {
        {QLocale::Arabic, "Arabic.ini"},
        {QLocale::Bulgarian, "Bulgarian.ini"},
        {QLocale::Chinese, "Chinese.ini"},
        {QLocale::Czech, "Czech.ini"},
        {QLocale::Danish, "Danish.ini"},
        {QLocale::German, "German.ini"},
        {QLocale::Greek, "Greek.ini"},
        {QLocale::Spanish, "Spanish.ini"},
        {QLocale::Finnish, "Finnish.ini"},
        {QLocale::French, "French.ini"},
        {QLocale::Hebrew, "Hebrew.ini"},
        {QLocale::Hungarian, "Hungarian.ini"},
        {QLocale::Icelandic, "Icelandic.ini"},
        {QLocale::Italian, "Italian.ini"},
        {QLocale::Japanese, "Japanese.ini"},
        {QLocale::Korean, "Korean.ini"},
        {QLocale::Dutch, "Dutch.ini"},
        {QLocale::NorwegianBokmal, "Norwegian.ini"},
        {QLocale::NorwegianNynorsk, "Norwegian.ini"},
        {QLocale::Polish, "Polish.ini"},
        {QLocale::Portuguese, "Portuguese_BR.ini"},
        {QLocale::Romanian, "Romanian.ini"},
        {QLocale::Russian, "Russian.ini"},
        {QLocale::Croatian, "Croatian.ini"},
        {QLocale::Serbian, "Croatian.ini"},
        {QLocale::Bosnian, "Croatian.ini"},
        {QLocale::Slovak, "Slovak.ini"},
        {QLocale::Albanian, "Albanian.ini"},
        {QLocale::Swedish, "Swedish.ini"},
        {QLocale::Thai, "Thai.ini"},
        {QLocale::Turkish, "Turkish.ini"},
        {QLocale::Ukrainian, "Ukrainian.ini"},
        {QLocale::Belarusian, "Belarusian.ini"},
        {QLocale::Slovenian, "Slovenian.ini"},
        {QLocale::Estonian, "Estonian.ini"},
        {QLocale::Latvian, "Latvian.ini"},
        {QLocale::Lithuanian, "Lithuanian.ini"},
        {QLocale::Vietnamese, "Vietnamese.ini"},
    };
    for (const Row& row : kRows)
        if (row.Language == language)
            return QString::fromLatin1(row.FileName);
    return QStringLiteral("English.ini");
}

void InitLang(TAppStrings& strings, TLangIniList& list, TAppParams& params, QLocale::Language systemLanguage)
{
    const QString& langDir = params.LangDir;
    const QString& iniName = params.IniName;
    QString& languageIni = params.LanguageIni;
    // The list is replaced, not extended, so items from an earlier call do not survive.
    list = PrepareLangIniList(langDir);

    // A settings file too big to read leaves the language to the first-run
    // choice, as the settings loader leaves every other key at its default.
    TIniFile settings;
    const bool settingsExist = QFileInfo(iniName).isFile() && settings.LoadFromFile(iniName);
    if (!IsFirstRun(settings, settingsExist)) {
        // The remembered name replaces LanguageIni even when it is empty, and the system language
        // is not consulted on this branch.
        languageIni = settings.ReadString(QStringLiteral("MAIN"), QStringLiteral("LanguageIni"), QString());
        // An empty name loads nothing, so the texts keep whatever they held before.
        if (!languageIni.isEmpty())
            strings.LoadFromFile(LangFilePath(langDir, languageIni));
        return;
    }

    const QString fileName = LangFilePath(langDir, LangFileNameForLanguage(systemLanguage));
    // LanguageIni changes only when the file exists; otherwise it keeps its previous value while
    // the load below finds nothing.
    if (QFileInfo(fileName).isFile())
        languageIni = QFileInfo(fileName).fileName();
    strings.LoadFromFile(fileName);
}

void SwitchLanguage(TAppStrings& strings, const QString& langDir, const QString& languageIni)
{
    // Resetting first stops texts of the previously loaded language from surviving in entries the
    // new file does not supply.
    strings.SetEN();
    if (!languageIni.isEmpty())
        strings.LoadFromFile(LangFilePath(langDir, languageIni));
}

} // namespace varnello
