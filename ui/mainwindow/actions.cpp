/*
 * Builds every main-window action from one table of definitions. The constructor creates each
 * action and writes it into its member through a pointer-to-member. It also sets the action's
 * name, shortcut, icon and checkability and appends it to the ordered list. Retranslate later
 * walks the same table to set captions and tooltips. A new command needs a member in the header
 * and a row in the table, and the table's order is the order of all().
 */
#include "ui/mainwindow/actions.h"

#include "ui/dialogs/common/mnemonics.h"
#include "ui/mainwindow/icons.h"

#include <QKeySequence>

namespace varnello::ui {

namespace {

using TMainText = QString TMainModuleStrings::*;

// One command: its name, where its caption comes from (or a fixed caption),
// shortcut and icon (freedesktop name, toolkit fallback).
struct TActionDef {
    // The TMainActions member that receives the created action. Each row must name a different
    // member, or the member would be overwritten and another member would stay null.
    QAction* TMainActions::*Member;
    const char* Name;
    // Where the caption is found in the string table. Null means FixedCaption is used instead.
    TMainText Caption;
    // Used when Caption is null, and as a fallback when the string table's text is empty.
    const char* FixedCaption;
    // Key sequence text such as "Shift+Ctrl+O". Null leaves the action without a shortcut.
    const char* Shortcut;
    // A freedesktop theme name. It is read only when Fallback is not kNoIcon.
    const char* Icon;
    // The style's picture, used when the theme has no such icon.
    QStyle::StandardPixmap Fallback;
    // In the table only actStayOnTop sets this.
    bool Checkable = false;
};

using M = TMainModuleStrings;
// The member and its object name, spelt once.
#define ACTION(member) &TMainActions::member, #member
// The marker for rows that get no icon at all. SP_CustomBase is not one of the style's built-in
// pixmaps, so it cannot be mistaken for a real fallback.
constexpr auto kNoIcon = QStyle::SP_CustomBase;

// Rows with an empty icon name all pair it with kNoIcon, because the icon is set only when
// Fallback differs from it. Two rows have no string-table caption: actEsc gets an empty fixed
// caption and actShowHideSettingsPanel a fixed ">>>". actShowHideMainWindow borrows the minimize
// caption here; its text is set elsewhere depending on the window's visibility.
const TActionDef kActions[] = {
    {ACTION(actConvert), &M::actConvert, nullptr, "Ctrl+E", "media-record", QStyle::SP_MediaPlay},
    {ACTION(actSaveBAT), &M::actSaveBAT, nullptr, nullptr, "document-save-as", QStyle::SP_DialogSaveButton},
    {ACTION(actAddFiles), &M::actAddFiles, nullptr, "Ctrl+O", "list-add", QStyle::SP_FileIcon},
    {ACTION(actAddFolder), &M::actAddFolder, nullptr, "Ctrl+F", "folder-new", QStyle::SP_DirOpenIcon},
    {ACTION(actRemoveChecked), &M::actRemoveChecked, nullptr, nullptr, "list-remove", QStyle::SP_DialogDiscardButton},
    {ACTION(actClearFileList), &M::actClearFileList, nullptr, nullptr, "edit-clear", QStyle::SP_DialogResetButton},
    {ACTION(actCheckAll), &M::actCheckAll, nullptr, "Ctrl+A", "", kNoIcon},
    {ACTION(actUncheckAll), &M::actUncheckAll, nullptr, nullptr, "", kNoIcon},
    {ACTION(actInvertSelection), &M::actInvertSelection, nullptr, "Ctrl+I", "", kNoIcon},
    {ACTION(actCheckSelected), &M::actCheckSelected, nullptr, nullptr, "", kNoIcon},
    {ACTION(actUncheckSelected), &M::actUncheckSelected, nullptr, nullptr, "", kNoIcon},
    {ACTION(actLoadFileList), &M::actLoadFileList, nullptr, "Shift+Ctrl+O", "document-open",
     QStyle::SP_DialogOpenButton},
    {ACTION(actSaveFileList), &M::actSaveFileList, nullptr, "Shift+Ctrl+S", "document-save",
     QStyle::SP_DialogSaveButton},
    {ACTION(actShowHideFileInfo), &M::actShowHideFileInfo, nullptr, "F10", "document-properties",
     QStyle::SP_FileDialogInfoView},
    {ACTION(actExploreDirectory), &M::actExploreDirectory, nullptr, nullptr, "folder-open", QStyle::SP_DirOpenIcon},
    {ACTION(actShowProgressWindow), &M::actShowProgressWindow, nullptr, "F8", "", kNoIcon},
    {ACTION(actLoadProfile), &M::actLoadProfile, nullptr, "Ctrl+P", "document-open", QStyle::SP_DialogOpenButton},
    {ACTION(actSaveProfile), &M::actSaveProfile, nullptr, "Ctrl+S", "document-save", QStyle::SP_DialogSaveButton},
    {ACTION(actLoadSelectedProfile), &M::actLoadSelectedProfile, nullptr, nullptr, "", kNoIcon},
    {ACTION(actSetDefaultEncoderSettings), &M::actSetDefaultEncoderSettings, nullptr, nullptr, "", kNoIcon},
    {ACTION(actPlay), &M::Play, nullptr, "F5", "media-playback-start", QStyle::SP_MediaPlay},
    {ACTION(actShowCmdLine), &M::actShowCmdLine, nullptr, "F2", "utilities-terminal", QStyle::SP_ComputerIcon},
    {ACTION(actShowHideFormErrors), &M::actShowHideFormErrors, nullptr, "F11", "dialog-warning",
     QStyle::SP_MessageBoxWarning},
    {ACTION(actToolsInfo), &M::actToolsInfo, nullptr, "Shift+Ctrl+I", "", kNoIcon},
    {ACTION(actShowOptions), &M::actShowOptions, nullptr, "F12", "preferences-system",
     QStyle::SP_FileDialogDetailedView},
    {ACTION(actStayOnTop), &M::actStayOnTop, nullptr, nullptr, "go-top", QStyle::SP_TitleBarShadeButton, true},
    {ACTION(actMinimizeToTray), &M::actMinimizeToTray, nullptr, "Shift+Ctrl+M", "go-down",
     QStyle::SP_TitleBarMinButton},
    {ACTION(actShowHideMainWindow), &M::actMinimizeToTray, nullptr, nullptr, "", kNoIcon},
    {ACTION(actExit), &M::actExit, nullptr, "Ctrl+Q", "application-exit", QStyle::SP_DialogCloseButton},
    {ACTION(actEsc), nullptr, "", "Esc", "", kNoIcon},
    {ACTION(actHelp), &M::actHelp, nullptr, "F1", "help-browser", QStyle::SP_DialogHelpButton},
    {ACTION(actGoToHomePage), &M::actGoToHomePage, nullptr, nullptr, "go-home", QStyle::SP_DirHomeIcon},
    {ACTION(actCheckUpdate), &M::actCheckUpdate, nullptr, "Shift+Ctrl+U", "software-update-available",
     QStyle::SP_BrowserReload},
    {ACTION(actAbout), &M::actAbout, nullptr, "Shift+Ctrl+F1", "help-about", QStyle::SP_MessageBoxInformation},
    {ACTION(actBrowseOutDir), &M::actBrowseOutDir, nullptr, nullptr, "", kNoIcon},
    {ACTION(actExploreOutDir), &M::actExploreOutDir, nullptr, nullptr, "", kNoIcon},
    {ACTION(actEditOutputDirList), &M::EditOutputDirList, nullptr, nullptr, "document-edit",
     QStyle::SP_FileDialogListView},
    {ACTION(actShowHideSettingsPanel), nullptr, ">>>", "Shift+Ctrl+P", "", kNoIcon},
    {ACTION(actPanelsExpand), &M::actPanelsExpand, nullptr, nullptr, "go-down", QStyle::SP_ArrowDown},
    {ACTION(actPanelsCollapse), &M::actPanelsCollapse, nullptr, nullptr, "go-up", QStyle::SP_ArrowUp},
    {ACTION(actPanels_ShowOutput), &M::cpOutput, nullptr, "Shift+Ctrl+1", "folder", QStyle::SP_DirIcon},
    {ACTION(actPanels_ShowProfile), &M::cpProfile, nullptr, "Shift+Ctrl+2", "document-open", QStyle::SP_FileIcon},
    {ACTION(actPanels_ShowAudio), &M::cpAudio, nullptr, "Shift+Ctrl+3", "audio-volume-high", QStyle::SP_MediaVolume},
    {ACTION(actPanels_ShowAdditional), &M::cpAdditional, nullptr, "Shift+Ctrl+4", "preferences-other",
     QStyle::SP_FileDialogContentsView},
    {ACTION(actTagCopy), &M::actTagCopy, nullptr, nullptr, "edit-copy", QStyle::SP_FileDialogNewFolder},
    {ACTION(actTagPaste), &M::actTagPaste, nullptr, nullptr, "edit-paste", QStyle::SP_DialogApplyButton},
    {ACTION(actTagClear), &M::actTagClear, nullptr, nullptr, "edit-clear", QStyle::SP_DialogResetButton},
};

#undef ACTION

} // namespace

TMainActions::TMainActions(QObject* parent) : QObject(parent)
{
    for (const TActionDef& d : kActions) {
        // Parented to this object, so the actions are deleted with it. ordered_ only holds
        // pointers to them.
        auto* a = new QAction(this);
        // After this loop each member named in the table points to a live action. The
        // shortcut-context loop below dereferences three of them, so it must run after this loop.
        this->*d.Member = a;
        a->setObjectName(QString::fromLatin1(d.Name));
        if (d.Shortcut)
            a->setShortcut(QKeySequence(QString::fromLatin1(d.Shortcut)));
        if (d.Fallback != kNoIcon)
            a->setIcon(ThemeIcon(QString::fromLatin1(d.Icon), d.Fallback));
        a->setCheckable(d.Checkable);
        ordered_.append(a);
    }
    // These keys open a window and close it again, also from inside it.
    for (QAction* a : {actShowCmdLine, actShowHideFileInfo, actShowHideFormErrors})
        a->setShortcutContext(Qt::ApplicationShortcut);
    // Until a language is applied, captions come from a default-constructed string table. Rows
    // with a fixed caption get it in any case.
    Retranslate(TAppStrings{});
}

void TMainActions::Retranslate(const TAppStrings& strings)
{
    for (const TActionDef& d : kActions) {
        // The member was filled by the constructor's loop over this same table, so it is never
        // null here.
        QAction* a = this->*d.Member;
        // The string table's text when the row names one, otherwise the fixed caption. Example:
        // actShowHideSettingsPanel has no Caption and reads ">>>".
        QString caption = d.Caption ? strings.Main.*d.Caption : QString::fromUtf8(d.FixedCaption);
        // A row that has both a caption member and a fixed caption falls back to the fixed one
        // when the string table's text is empty.
        if (caption.isEmpty() && d.FixedCaption)
            caption = QString::fromUtf8(d.FixedCaption);
        a->setText(caption);
        // The tooltip is made from the caption each time, so the two stay in step after every
        // language switch.
        a->setToolTip(WithoutMnemonic(caption));
    }
}

} // namespace varnello::ui
