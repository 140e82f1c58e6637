// Every command of the main window as an action. Menus, the toolbar,
// context menus and shortcuts all use these objects, so a command has one
// caption, one shortcut, one icon and one enabled state wherever it appears.
// Each is a typed member: a misspelt command fails to compile instead of at
// run time. The object names equal the member names.
#pragma once

#include "lang/appstrings.h"

#include <QAction>
#include <QList>
#include <QObject>

namespace varnello::ui {

class TMainActions : public QObject {
    Q_OBJECT

public:
    explicit TMainActions(QObject* parent = nullptr);

    // Every action, in the order below (for enabling or disabling them all).
    const QList<QAction*>& all() const { return ordered_; }

    // Captions and hints from the string table.
    void Retranslate(const TAppStrings& strings);

    // File
    QAction* actConvert = nullptr;
    QAction* actSaveBAT = nullptr;
    QAction* actAddFiles = nullptr;
    QAction* actAddFolder = nullptr;
    // File list
    QAction* actRemoveChecked = nullptr;
    QAction* actClearFileList = nullptr;
    QAction* actCheckAll = nullptr;
    QAction* actUncheckAll = nullptr;
    QAction* actInvertSelection = nullptr;
    QAction* actCheckSelected = nullptr;
    QAction* actUncheckSelected = nullptr;
    QAction* actLoadFileList = nullptr;
    QAction* actSaveFileList = nullptr;
    QAction* actShowHideFileInfo = nullptr;
    QAction* actExploreDirectory = nullptr;
    // Encoder
    QAction* actShowProgressWindow = nullptr;
    QAction* actLoadProfile = nullptr;
    QAction* actSaveProfile = nullptr;
    QAction* actLoadSelectedProfile = nullptr;
    QAction* actSetDefaultEncoderSettings = nullptr;
    QAction* actPlay = nullptr;
    QAction* actShowCmdLine = nullptr;
    QAction* actShowHideFormErrors = nullptr;
    QAction* actToolsInfo = nullptr;
    // Window
    QAction* actShowOptions = nullptr;
    QAction* actStayOnTop = nullptr;
    QAction* actMinimizeToTray = nullptr;
    QAction* actShowHideMainWindow = nullptr;
    QAction* actExit = nullptr;
    QAction* actEsc = nullptr;
    // Help
    QAction* actHelp = nullptr;
    QAction* actGoToHomePage = nullptr;
    QAction* actCheckUpdate = nullptr;
    QAction* actAbout = nullptr;
    // Settings column
    QAction* actBrowseOutDir = nullptr;
    QAction* actExploreOutDir = nullptr;
    QAction* actEditOutputDirList = nullptr;
    QAction* actShowHideSettingsPanel = nullptr;
    QAction* actPanelsExpand = nullptr;
    QAction* actPanelsCollapse = nullptr;
    QAction* actPanels_ShowOutput = nullptr;
    QAction* actPanels_ShowProfile = nullptr;
    QAction* actPanels_ShowAudio = nullptr;
    QAction* actPanels_ShowAdditional = nullptr;
    // Metadata panel
    QAction* actTagCopy = nullptr;
    QAction* actTagPaste = nullptr;
    QAction* actTagClear = nullptr;

private:
    QList<QAction*> ordered_;
};

} // namespace varnello::ui
