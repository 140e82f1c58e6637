// Which language files exist and which one the program starts with.
//
// Translations ship as INI files in the language directory, one per language,
// named after the language in English. A file counts as a language file only
// when its INFO section names the language in English. At start-up the
// language remembered in the settings file wins; on a first run the system's
// language picks the file.
#pragma once

#include <QLocale>
#include <QString>

#include <vector>

namespace varnello {

struct TAppParams;
struct TAppStrings;

struct TLangIniListItem {
    QString FileName; // full path
    QString LangName_InEnglish;
    QString LangName_Native; // the language's own name, shown to the user
    QString DisplayName;     // value of the list's display-name key
};

class TLangIniList {
public:
    TLangIniList() = default;
    TLangIniList(const QString& sectionWithDisplayName, const QString& displayNameID);

    // Section that names the language, and the key whose non-empty value makes
    // a file a language file (its value becomes DisplayName).
    QString SectionWithDisplayName;
    QString DisplayNameID;

    // Appends one item per language file directly in dir whose name ends in
    // "." + ext (a leading "." of ext is ignored; letter case of the extension
    // does not matter). Files are taken in name order. Nothing happens when dir
    // does not exist.
    void AddIniFilesFromDir(const QString& dir, const QString& ext);

    // The first item whose native name / file name without directory equals
    // the argument, both trimmed and upper-cased; nullptr when none does.
    const TLangIniListItem* GetItemByNativeName(const QString& name) const;
    const TLangIniListItem* GetItemByShortFileName(const QString& shortFileName) const;

    const TLangIniListItem& GetItem(int index) const { return items_.at(index); }
    void Add(const TLangIniListItem& item) { items_.push_back(item); }
    int Count() const { return int(items_.size()); }
    const std::vector<TLangIniListItem>& Items() const { return items_; }

private:
    std::vector<TLangIniListItem> items_;
};

// A fresh list of the "*.ini" language files in langDir (section "INFO", key
// "LangName_InEnglish").
TLangIniList PrepareLangIniList(const QString& langDir);

// The language file chosen for a system language on a first run, without
// directory: "German.ini" for German, "Portuguese_BR.ini" for any Portuguese,
// ..., "English.ini" for every language without a translation of its own.
QString LangFileNameForLanguage(QLocale::Language language);

// The start-up language choice. Rebuilds list from params.LangDir, then:
//  - when the settings file params.IniName exists and is not a first run (its
//    MAIN key Left is present and 0), sets params.LanguageIni from
//    MAIN/LanguageIni (empty when missing) and loads that file from LangDir;
//  - otherwise picks the file for systemLanguage; when it exists, LanguageIni
//    becomes its name, and it is loaded.
// A file that does not exist loads nothing, so the texts stay as they are
// (English at start-up). The program passes QLocale::system().language().
void InitLang(TAppStrings& strings, TLangIniList& list, TAppParams& params, QLocale::Language systemLanguage);

// A language switch: the table goes back to English, then the file
// languageIni (a name without directory) in langDir is loaded over it. An
// empty name or a file that does not exist leaves the texts English.
void SwitchLanguage(TAppStrings& strings, const QString& langDir, const QString& languageIni);

} // namespace varnello
