// The options dialog: how the file list looks, how added files are analysed,
// chapter splitting, how many files convert at once and whether the end of a
// batch is announced, the interface language and the visual style. Every
// change takes effect at once; the only button is "Close".
//
// The dialog changes models, never the main window's widgets: the file list
// look is a TListAppearance the main window owns and re-applies when told
// (ListAppearanceChanged); the switches live in TAppParams; the language is
// the string table, after which every open window re-applies its texts; the
// style goes through a hook the owner supplies.
#pragma once

#include "settings/settingsfile.h"
#include "ui/dialogs/common/varnellodialog.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace varnello {

class TLangIniList;

// What the options dialog needs from its owner.
struct TOptionsHooks {
    // The file list's look changed in the model; re-apply it to the grid.
    std::function<void()> ListAppearanceChanged;
    // The string table holds a new language (every window has its
    // LanguageChange already); for what is no widget (tray, models).
    std::function<void()> LanguageChanged;
    // The names of all registered styles; empty when there is no styles
    // directory or no style manager.
    std::function<QStringList()> StyleNames;
    // Switches to the named style (StyleName is already stored).
    std::function<void(const QString&)> SetStyle;
    // The desktop launcher: exists / create. Defaults: the real desktop.
    std::function<bool()> ShortcutExists;
    std::function<bool()> CreateShortcut;
    // Where the launcher goes, to tell the user.
    std::function<QString()> ShortcutPath;
};

class TFormOptions : public TVarnelloDialog {
    Q_OBJECT
public:
    TFormOptions(TAppContext& context, TListAppearance& list, const TLangIniList& languages, TOptionsHooks hooks,
                 QWidget* parent = nullptr);

    void SetLang() override;
    // Re-reads every control from the models (done on each activation).
    void InitControls();
    void InitCbLanguage();
    void InitCbVisualStyles();

    void cbLanguageChange();
    void cbVisualStylesChange();
    void btnCreateShortcutOnDesktopClick();

protected:
    bool event(QEvent* event) override;

private:
    void ListChanged();
    template <typename F> void OnChange(F&& apply);

    TListAppearance& list_;
    const TLangIniList& languages_;
    TOptionsHooks hooks_;
    bool filling_ = false;

    QGroupBox* pnFileList_;
    QLabel* lblFileListFontName_;
    QLabel* lblFileListFontSize_;
    QLabel* lblFileListRowHeight_;
    QLabel* lblFileAnalysis_;
    QFontComboBox* cbFileListFont_;
    QSpinBox* edFileListFontSize_;
    QSpinBox* edFileListRowHeight_;
    QCheckBox* chFileListAllowRowMoving_;
    QCheckBox* chFileListAllowColumnMoving_;
    QCheckBox* chFileListGridLines_;
    QCheckBox* chFileListFooter_;
    QCheckBox* chFileListRowIndicator_;
    QCheckBox* chFileListIconClickOpen_;
    QComboBox* cbFileListFileAnalysis_;
    QCheckBox* chSplitChapters_;
    QCheckBox* chAcceptAllMediaFiles_;
    QGroupBox* gbBatch_;
    QLabel* lblSimultaneousConversions_;
    QComboBox* cbSimultaneousConversions_;
    QCheckBox* chNotifyWhenDone_;
    QGroupBox* gbLanguage_;
    QComboBox* cbLanguage_;
    QLabel* lblVisualStyle_;
    QComboBox* cbVisualStyles_;
    QPushButton* btnCreateShortcutOnDesktop_;
    QLabel* lblShortcutResult_; // where the launcher was written, or why not
    QPushButton* btnOK_;
};

// Item index of the analysis list for a mode (0 Full, 1 Quick, 2 None) and back.
int FileAnalysisItemIndex(TFileAnalysis fa);
TFileAnalysis FileAnalysisFromItemIndex(int index);

// The "Simultaneous conversions" list holds "Auto" then 1..8, so an item's
// index is the stored value (0 = Auto); a value outside the list shows as 1.
int SimultaneousConversionsItemIndex(int setting);

} // namespace varnello
