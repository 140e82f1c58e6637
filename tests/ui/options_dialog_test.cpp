// The options dialog: every control acts at once on its model, and the
// language switch reaches every window that exists.
#include "lang/langinilist.h"
#include "ui/dialogs/errors/formerrors.h"
#include "ui/dialogs/options/formoptions.h"
#include "ui/dialogs/progress/formprogress.h"
#include "uitestkit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace {

using namespace varnello;
using uikit::Child;

// Fixture for the options form: it owns the list appearance and language list the form edits, and
// counters and flags that record each hook call so tests can check what the form reported and how
// often.
class OptionsDialog : public uikit::UiFixture {
protected:
    TListAppearance list;
    TLangIniList languages;
    int listChanges = 0;
    int languageChanges = 0;
    QStringList stylesSet;
    // shortcutWritable decides whether CreateShortcut succeeds; on success shortcutExists turns
    // true, so a later click finds the launcher already there.
    int shortcutsCreated = 0;
    bool shortcutExists = false;
    bool shortcutWritable = true;

    // Every lambda captures this, so hook calls land in the fixture's fields; the fixture
    // therefore has to outlive any form built with these hooks.
    TOptionsHooks Hooks()
    {
        TOptionsHooks h;
        h.ListAppearanceChanged = [this] { ++listChanges; };
        h.LanguageChanged = [this] { ++languageChanges; };
        // The names come unsorted and in mixed case, which lets StyleList check that the form
        // sorts them ignoring case and matches the saved name ignoring case.
        h.StyleNames = [] { return QStringList{"Windows", "Carbon", "aqua Light"}; };
        h.SetStyle = [this](const QString& name) { stylesSet << name; };
        h.ShortcutExists = [this] { return shortcutExists; };
        h.CreateShortcut = [this] {
            ++shortcutsCreated;
            shortcutExists = shortcutWritable;
            return shortcutWritable;
        };
        h.ShortcutPath = [] { return QStringLiteral("/home/u/Desktop/Varnello.desktop"); };
        return h;
    }
};

TEST_F(OptionsDialog, EveryControlActsAtOnce)
{
    // The test reads list and ctx.AppParams right after each control change, so the form has to
    // edit these very objects, not copies.
    TFormOptions form(ctx, list, languages, Hooks());
    auto* fontSize = Child<QSpinBox>(&form, "edFileListFontSize");
    EXPECT_EQ(fontSize->minimum(), 6);
    EXPECT_EQ(fontSize->maximum(), 20);
    // 14 points and more make the header 34 pixels high, 13 and less 22.
    for (const auto& [size, header] : {std::pair{14, 34}, std::pair{13, 22}, std::pair{20, 34}}) {
        fontSize->setValue(size);
        EXPECT_EQ(list.ListFontSize, size);
        EXPECT_EQ(list.HeaderHeight, header) << size;
    }
    auto* rowHeight = Child<QSpinBox>(&form, "edFileListRowHeight");
    // Asking for 60 stores 50, so the row height stops at 50.
    rowHeight->setValue(60);
    EXPECT_EQ(list.RowHeight, 50);

    const std::pair<const char*, bool TListAppearance::*> boxes[] = {
        {"chFileListAllowRowMoving", &TListAppearance::AllowRowMoving},
        {"chFileListAllowColumnMoving", &TListAppearance::AllowColumnMoving},
        {"chFileListGridLines", &TListAppearance::GridLines},
        {"chFileListFooter", &TListAppearance::GridFooter},
        {"chFileListRowIndicator", &TListAppearance::RowIndicator}};
    for (const auto& [name, field] : boxes) {
        auto* box = Child<QCheckBox>(&form, name);
        // Each box must first show its field's current value; one click must then flip that field
        // through the member pointer.
        const bool before = list.*field;
        EXPECT_EQ(box->isChecked(), before) << name;
        box->click();
        EXPECT_EQ(list.*field, !before) << name;
    }
    // Each list change calls ListAppearanceChanged once: three font sizes, one row height and five
    // boxes make 9.
    EXPECT_EQ(listChanges, 3 + 1 + 5);

    // These switches write to ctx.AppParams rather than the list, so they leave listChanges at 9.
    const std::pair<const char*, bool TAppParams::*> switches[] = {
        {"chFileListIconClickOpen", &TAppParams::OpenFileAfterIconClick},
        {"chSplitChapters", &TAppParams::SplitChapters},
        {"chAcceptAllMediaFiles", &TAppParams::AcceptAllMediaFiles}};
    for (const auto& [name, field] : switches) {
        const bool before = ctx.AppParams.*field;
        Child<QCheckBox>(&form, name)->click();
        EXPECT_EQ(ctx.AppParams.*field, !before) << name;
    }
    auto* analysis = Child<QComboBox>(&form, "cbFileListFileAnalysis");
    // The combo order maps index 0, 1 and 2 to full, quick and no analysis.
    const std::pair<int, TFileAnalysis> items[] = {{0, faFull}, {1, faQuick}, {2, faNone}};
    for (const auto& [index, mode] : items) {
        analysis->setCurrentIndex(index);
        EXPECT_EQ(ctx.AppParams.FileAnalysis, mode);
    }

    // A mode changed elsewhere shows on the next opening.
    form.hide();
    ctx.AppParams.FileAnalysis = faQuick;
    form.show();
    EXPECT_EQ(analysis->currentIndex(), 1);
    // Showing the form again refills its controls from the settings, and that refill must not fire
    // the list hook, so the count stays 9.
    EXPECT_EQ(listChanges, 9); // filling the controls changes nothing

    // The launcher is created once, and the window says where it is.
    auto* shortcut = Child<QPushButton>(&form, "btnCreateShortcutOnDesktop");
    auto* said = Child<QLabel>(&form, "lblShortcutResult");
    EXPECT_TRUE(said->isHidden());
    // First click fails: CreateShortcut runs once and the label appears with the path. Second
    // click succeeds, making two calls. Third finds the launcher present and creates nothing, so
    // the count stays 2.
    shortcutWritable = false;
    shortcut->click();
    EXPECT_EQ(said->text(), "The launcher could not be written to /home/u/Desktop/Varnello.desktop");
    EXPECT_FALSE(said->isHidden());
    shortcutWritable = true;
    shortcut->click();
    EXPECT_EQ(said->text(), "The launcher was written to /home/u/Desktop/Varnello.desktop");
    shortcut->click();
    EXPECT_EQ(said->text(), "The launcher is there already: /home/u/Desktop/Varnello.desktop");
    EXPECT_EQ(shortcutsCreated, 2);
}

TEST_F(OptionsDialog, BatchChoicesReachTheSettings)
{
    ctx.AppParams.SimultaneousConversions = 1;
    ctx.AppParams.NotifyWhenDone = true;
    TFormOptions form(ctx, list, languages, Hooks());
    auto* jobs = Child<QComboBox>(&form, "cbSimultaneousConversions");
    // Nine entries: "Auto" at index 0, which stores 0, then 1 to 8, each stored as its own number.
    ASSERT_EQ(jobs->count(), 9);
    EXPECT_EQ(jobs->itemText(0), "Auto");
    EXPECT_EQ(jobs->itemText(8), "8");
    // A stored value of 1 selects index 1.
    EXPECT_EQ(jobs->currentIndex(), 1);
    for (const auto& [index, stored] : {std::pair{0, 0}, std::pair{4, 4}, std::pair{8, 8}, std::pair{1, 1}}) {
        jobs->setCurrentIndex(index);
        EXPECT_EQ(ctx.AppParams.SimultaneousConversions, stored) << index;
    }
    auto* notify = Child<QCheckBox>(&form, "chNotifyWhenDone");
    EXPECT_TRUE(notify->isChecked());
    notify->click();
    EXPECT_FALSE(ctx.AppParams.NotifyWhenDone);

    // Values changed elsewhere show on the next opening; one outside the list as 1.
    form.hide();
    // On reopening, 0 selects Auto, while 12 and -3 lie outside the list and both fall back to
    // index 1.
    for (const auto& [stored, index] : {std::pair{0, 0}, std::pair{12, 1}, std::pair{-3, 1}}) {
        ctx.AppParams.SimultaneousConversions = stored;
        ctx.AppParams.NotifyWhenDone = true;
        form.show();
        EXPECT_EQ(jobs->currentIndex(), index) << stored;
        EXPECT_TRUE(notify->isChecked());
        form.hide();
    }
    // The batch controls never touch the list appearance, so its hook is never called.
    EXPECT_EQ(listChanges, 0);
}

TEST_F(OptionsDialog, LanguageSwitchReachesEveryOpenWindow)
{
    // The language list is read from the settings' language directory; the test expects three
    // entries there.
    languages = PrepareLangIniList(ctx.AppParams.LangDir);
    ctx.AppParams.LanguageIni = "English.ini";
    TFormOptions form(ctx, list, languages, Hooks());
    TFormProgress progress(ctx);
    TFormErrors errors(ctx);
    progress.show();
    form.show();
    // errors stays hidden: hidden windows follow as well.

    auto* language = Child<QComboBox>(&form, "cbLanguage");
    ASSERT_EQ(language->count(), 3);
    EXPECT_EQ(language->currentText(), "English");
    const int german = language->findText("Deutsch");
    ASSERT_GE(german, 0);
    language->setCurrentIndex(german);
    // In Qt, setCurrentIndex alone does not emit activated, so the test emits it to act as a
    // user's choice; the form reacts only to activated.
    emit language->activated(german);

    EXPECT_EQ(ctx.AppParams.LanguageIni, "German.ini");
    EXPECT_EQ(languageChanges, 1);
    EXPECT_EQ(form.windowTitle(), "Optionen");
    // These texts are compared with ctx.Strings instead of literals, so they must come from the
    // strings table loaded for the new language.
    EXPECT_EQ(Child<QGroupBox>(&form, "pnFileList")->title(), ctx.Strings.Options.pnFileList);
    EXPECT_EQ(Child<QComboBox>(&form, "cbFileListFileAnalysis")->itemText(0), ctx.Strings.Options.FileAnalysis_Full);
    EXPECT_EQ(progress.windowTitle(), "Konvertierung");
    EXPECT_EQ(Child<QLabel>(&progress, "lblInputFile")->text(), "Eingabedatei:");
    EXPECT_EQ(Child<QLabel>(&progress, "lblOverall")->text(), "Gesamt:");
    EXPECT_EQ(Child<QGroupBox>(&form, "gbBatch")->title(), "Stapelverarbeitung");
    EXPECT_EQ(Child<QPushButton>(&progress, "btnAbort")->text(), ctx.Strings.Main.Close);
    // The errors window was never shown, yet it is retitled too.
    EXPECT_EQ(errors.windowTitle(), "Fehler");

    // Back to English: no German text is left behind.
    const int english = language->findText("English");
    language->setCurrentIndex(english);
    emit language->activated(english);
    EXPECT_EQ(progress.windowTitle(), "Conversion");
    EXPECT_EQ(errors.windowTitle(), "Errors");
}

TEST_F(OptionsDialog, VanishedLanguageFileChangesNothing)
{
    // The temporary folder holds only German.ini, which is removed after the list is built, so
    // choosing that entry finds no file.
    testenv::TempDir langDir;
    ASSERT_TRUE(QFile::copy(ctx.AppParams.LangDir + "/German.ini", langDir.file("German.ini")));
    ctx.AppParams.LangDir = langDir.path();
    languages = PrepareLangIniList(langDir.path());
    TFormOptions form(ctx, list, languages, Hooks());
    ASSERT_TRUE(QFile::remove(langDir.file("German.ini")));
    auto* language = Child<QComboBox>(&form, "cbLanguage");
    ASSERT_EQ(language->count(), 1);
    emit language->activated(0);
    // LanguageIni, the title and the hook count all keep their earlier values when the chosen file
    // cannot be read.
    EXPECT_EQ(ctx.AppParams.LanguageIni, "");
    EXPECT_EQ(form.windowTitle(), "Options");
    EXPECT_EQ(languageChanges, 0);
}

TEST_F(OptionsDialog, StyleList)
{
    // Without a styles directory the list stays empty and the style stays.
    ctx.AppParams.StyleName = "Carbon";
    {
        TFormOptions form(ctx, list, languages, Hooks());
        EXPECT_EQ(Child<QComboBox>(&form, "cbVisualStyles")->count(), 0);
    }
    ctx.AppParams.StylesDir = tmp.mkdir("styles");
    // "AQUA LIGHT" matches "aqua Light" only when case is ignored. That entry sorts first before
    // "Carbon" and "Windows", so the sort ignores case as well.
    ctx.AppParams.StyleName = "AQUA LIGHT";
    TFormOptions form(ctx, list, languages, Hooks());
    auto* styles = Child<QComboBox>(&form, "cbVisualStyles");
    ASSERT_EQ(styles->count(), 3);
    EXPECT_EQ(styles->itemText(0), "aqua Light"); // sorted, the current one chosen ignoring case
    EXPECT_EQ(styles->currentIndex(), 0);
    styles->setCurrentIndex(1);
    // Only the user's choice calls SetStyle; building the form called it zero times, so stylesSet
    // holds just "Carbon".
    emit styles->activated(1);
    EXPECT_EQ(ctx.AppParams.StyleName, "Carbon");
    EXPECT_EQ(stylesSet, QStringList{"Carbon"});
}

} // namespace
