#include "ui/mainwindow/actions.h"

#include "ui/mainwindow/icons.h"

#include <QKeySequence>

namespace varnello::ui {

namespace {

using TMainText = QString TMainModuleStrings::*;

// One command: its name, where its caption comes from (or a fixed caption),
// shortcut and icon (freedesktop name, toolkit fallback).
struct TActionDef {
    const char* Name;
    TMainText Caption;
    const char* FixedCaption;
    const char* Shortcut;
    const char* Icon;
    QStyle::StandardPixmap Fallback;
    bool Checkable = false;
};

using M = TMainModuleStrings;
constexpr auto kNoIcon = QStyle::SP_CustomBase;

const TActionDef kActions[] = {
    {"actConvert", &M::actConvert, nullptr, "Ctrl+E", "media-record", QStyle::SP_MediaPlay},
    {"actSaveBAT", &M::actSaveBAT, nullptr, nullptr, "document-save-as", QStyle::SP_DialogSaveButton},
    {"actAddFiles", &M::actAddFiles, nullptr, "Ctrl+O", "list-add", QStyle::SP_FileIcon},
    {"actAddFolder", &M::actAddFolder, nullptr, "Ctrl+F", "folder-new", QStyle::SP_DirOpenIcon},
    {"actRemoveChecked", &M::actRemoveChecked, nullptr, nullptr, "list-remove", QStyle::SP_DialogDiscardButton},
    {"actClearFileList", &M::actClearFileList, nullptr, nullptr, "edit-clear", QStyle::SP_DialogResetButton},
    {"actCheckAll", &M::actCheckAll, nullptr, "Ctrl+A", "", kNoIcon},
    {"actUncheckAll", &M::actUncheckAll, nullptr, nullptr, "", kNoIcon},
    {"actInvertSelection", &M::actInvertSelection, nullptr, "Ctrl+I", "", kNoIcon},
    {"actCheckSelected", &M::actCheckSelected, nullptr, nullptr, "", kNoIcon},
    {"actUncheckSelected", &M::actUncheckSelected, nullptr, nullptr, "", kNoIcon},
    {"actLoadFileList", &M::actLoadFileList, nullptr, "Shift+Ctrl+O", "document-open", QStyle::SP_DialogOpenButton},
    {"actSaveFileList", &M::actSaveFileList, nullptr, "Shift+Ctrl+S", "document-save", QStyle::SP_DialogSaveButton},
    {"actShowHideFileInfo", &M::actShowHideFileInfo, nullptr, "F10", "document-properties",
     QStyle::SP_FileDialogInfoView},
    {"actExploreDirectory", &M::actExploreDirectory, nullptr, nullptr, "folder-open", QStyle::SP_DirOpenIcon},
    {"actShowProgressWindow", &M::actShowProgressWindow, nullptr, "F8", "", kNoIcon},
    {"actLoadProfile", &M::actLoadProfile, nullptr, "Ctrl+P", "document-open", QStyle::SP_DialogOpenButton},
    {"actSaveProfile", &M::actSaveProfile, nullptr, "Ctrl+S", "document-save", QStyle::SP_DialogSaveButton},
    {"actLoadSelectedProfile", nullptr, "<-- Load", nullptr, "", kNoIcon},
    {"actSetDefaultEncoderSettings", &M::actSetDefaultEncoderSettings, nullptr, nullptr, "", kNoIcon},
    {"actPlay", &M::Play, nullptr, "F5", "media-playback-start", QStyle::SP_MediaPlay},
    {"actShowCmdLine", &M::actShowCmdLine, nullptr, "F2", "utilities-terminal", QStyle::SP_ComputerIcon},
    {"actShowHideFormErrors", &M::actShowHideFormErrors, nullptr, "F11", "dialog-warning",
     QStyle::SP_MessageBoxWarning},
    {"actToolsInfo", &M::actToolsInfo, nullptr, "Shift+Ctrl+I", "", kNoIcon},
    {"actShowOptions", &M::actShowOptions, nullptr, "F12", "preferences-system", QStyle::SP_FileDialogDetailedView},
    {"actStayOnTop", &M::actStayOnTop, nullptr, nullptr, "go-top", QStyle::SP_TitleBarShadeButton, true},
    {"actMinimizeToTray", &M::actMinimizeToTray, nullptr, "Shift+Ctrl+M", "go-down", QStyle::SP_TitleBarMinButton},
    {"actShowHideMainWindow", &M::actMinimizeToTray, nullptr, nullptr, "", kNoIcon},
    {"actExit", &M::actExit, nullptr, "Ctrl+Q", "application-exit", QStyle::SP_DialogCloseButton},
    {"actEsc", nullptr, "", "Esc", "", kNoIcon},
    {"actHelp", nullptr, "Help", "F1", "help-browser", QStyle::SP_DialogHelpButton},
    {"actGoToHomePage", &M::actGoToHomePage, nullptr, nullptr, "go-home", QStyle::SP_DirHomeIcon},
    {"actGoToDonation", nullptr, "DONATION", nullptr, "", kNoIcon},
    {"actGoToFacebook", nullptr, "Facebook", nullptr, "user-home", QStyle::SP_DriveNetIcon},
    {"actGoToTwitter", nullptr, "Twitter", nullptr, "", kNoIcon},
    {"actCheckUpdate", &M::actCheckUpdate, nullptr, "Shift+Ctrl+U", "software-update-available",
     QStyle::SP_BrowserReload},
    {"actAbout", &M::actAbout, nullptr, "Shift+Ctrl+F1", "help-about", QStyle::SP_MessageBoxInformation},
    {"actBrowseOutDir", &M::actBrowseOutDir, nullptr, nullptr, "", kNoIcon},
    {"actExploreOutDir", &M::actExploreOutDir, nullptr, nullptr, "", kNoIcon},
    {"actEditOutputDirList", &M::EditOutputDirList, nullptr, nullptr, "document-edit", QStyle::SP_FileDialogListView},
    {"actShowHideSettingsPanel", nullptr, ">>>", "Shift+Ctrl+P", "", kNoIcon},
    {"actPanelsExpand", &M::actPanelsExpand, nullptr, nullptr, "go-down", QStyle::SP_ArrowDown},
    {"actPanelsCollapse", &M::actPanelsCollapse, nullptr, nullptr, "go-up", QStyle::SP_ArrowUp},
    {"actPanels_ShowOutput", &M::cpOutput, nullptr, "Shift+Ctrl+1", "folder", QStyle::SP_DirIcon},
    {"actPanels_ShowProfile", &M::cpProfile, nullptr, "Shift+Ctrl+2", "document-open", QStyle::SP_FileIcon},
    {"actPanels_ShowAudio", &M::cpAudio, nullptr, "Shift+Ctrl+3", "audio-volume-high", QStyle::SP_MediaVolume},
    {"actPanels_ShowAdditional", &M::cpAdditional, nullptr, "Shift+Ctrl+4", "preferences-other",
     QStyle::SP_FileDialogContentsView},
    {"actTagCopy", &M::actTagCopy, nullptr, nullptr, "edit-copy", QStyle::SP_FileDialogNewFolder},
    {"actTagPaste", &M::actTagPaste, nullptr, nullptr, "edit-paste", QStyle::SP_DialogApplyButton},
    {"actTagClear", &M::actTagClear, nullptr, nullptr, "edit-clear", QStyle::SP_DialogResetButton},
};

} // namespace

TMainActions::TMainActions(QObject* parent) : QObject(parent)
{
    for (const TActionDef& d : kActions) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(d.Name));
        if (d.Shortcut)
            a->setShortcut(QKeySequence(QString::fromLatin1(d.Shortcut)));
        if (d.Fallback != kNoIcon)
            a->setIcon(ThemeIcon(QString::fromLatin1(d.Icon), d.Fallback));
        a->setCheckable(d.Checkable);
        byName_.insert(a->objectName(), a);
        ordered_.append(a);
    }
    // These keys open a window and close it again, also from inside it.
    for (const char* name : {"actShowCmdLine", "actShowHideFileInfo", "actShowHideFormErrors"})
        get(QString::fromLatin1(name))->setShortcutContext(Qt::ApplicationShortcut);
    Retranslate(TAppStrings{});
}

QAction* TMainActions::get(const QString& name) const
{
    QAction* a = byName_.value(name);
    Q_ASSERT_X(a, "TMainActions", qPrintable(name));
    return a;
}

void TMainActions::Retranslate(const TAppStrings& strings)
{
    for (const TActionDef& d : kActions) {
        QAction* a = byName_.value(QString::fromLatin1(d.Name));
        QString caption = d.Caption ? strings.Main.*d.Caption : QString::fromUtf8(d.FixedCaption);
        if (caption.isEmpty() && d.FixedCaption)
            caption = QString::fromUtf8(d.FixedCaption);
        a->setText(caption);
        a->setToolTip(QString(caption).remove(QStringLiteral("...")));
    }
    get(QStringLiteral("actGoToDonation"))->setText(strings.About.Donation);
}

} // namespace varnello::ui
