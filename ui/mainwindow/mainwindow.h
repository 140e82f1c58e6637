// The main window: a shell that assembles the file list, the settings column
// and the metadata panel, routes the commands to the core and applies the
// core's enable rules. It owns the window's copy of the settings (the core's
// structs); the widgets are views of them.
#pragma once

#include "appcore/appcontext.h"
#include "convert/batchrun.h"
#include "filelist/fileicons.h"
#include "filelist/filelistmodel.h"
#include "filelist/filelistops.h"
#include "filelist/sources.h"
#include "process/toolprocess.h"
#include "services/errorlog.h"
#include "settings/profiles.h"
#include "settings/settingsfile.h"
#include "support/shell.h"
#include "ui/filelist/iconlist.h"
#include "ui/mainwindow/batchnotice.h"
#include "ui/mainwindow/batchscreen.h"
#include "ui/mainwindow/windows.h"

#include <QMainWindow>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QSystemTrayIcon;
class QToolBar;

namespace varnello::ui {

class TFileListView;
class TFooterBar;
class TMainActions;
class TMetadataPanel;
class TProfileDelegate;
class TRefusedNote;
class TSettingsPanel;

class TMainWindow : public QMainWindow, private IFileListScreen {
    Q_OBJECT

public:
    TMainWindow(TAppContext& ctx, TMainSettings& settings, QWidget* parent = nullptr);
    ~TMainWindow() override;

    // Steps of the start-up that need the window: the settings into the
    // controls, the texts, the rules, the profile list.
    void ApplySettings();
    void SetLang();
    void InitControls();
    void GetProfiles();
    // The command line (after everything else): files become checked rows.
    void ParseCommandLine(const QStringList& args);

    // The commands the tests and the start-up call directly. Convert starts
    // the batch and returns; batchFinished follows when it is over (and what
    // follows a batch, a close or a notice, is done by then).
    void actConvertExecute();
    bool BatchRunning() const;
    // The batch the command line asked for (-AUTOCONVERT): when the program
    // ends with it, its exit status is the program's.
    void StartCommandLineBatch();
    std::optional<int> ExitStatus() const { return exitStatus_; }
    void AddDroppedPaths(const QStringList& paths);
    void SetSecondaryWindows(ISecondaryWindows* windows);
    // The notice sent when a batch ends unwatched.
    TBatchEndNotice& BatchEndNotice() { return batchEndNotice_; }
    // The file list's look (font, rows, grid options) from the settings.
    void ApplyListAppearance();
    // Whether the desktop shows tray icons; by default the system's answer.
    void SetTrayAvailable(std::function<bool()> available) { trayAvailable_ = std::move(available); }

    TFileListModel& Model() { return *model_; }
    TFileListView& View() { return *view_; }
    TMainActions& Actions() { return *actions_; }
    TSettingsPanel& SettingsPanel() { return *settingsPanel_; }
    TMetadataPanel& MetadataPanel() { return *metadataPanel_; }
    // The error log of the last batch.
    TErrorLog& ErrorLog() { return errorLog_; }
    // The settings as the controls show them now.
    const TMainSettings& Settings();
    // True once the window has finished closing (settings saved or not).
    bool CloseFinished() const { return closeFinished_; }
    // The lines naming the command line's switches whose values could not be
    // used (SwitchErrorLine), and a warning box that shows them.
    const QStringList& SwitchErrors() const { return switchErrors_; }
    void ShowSwitchErrors();
    // The end of the session from outside (SIGINT, SIGTERM, SIGHUP, the
    // desktop's session end): open modal dialogs are turned down as Cancel
    // would, a running batch is aborted, then the window closes as the user
    // would close it, saving the settings, profile and list.
    void EndSession();
    // The window was closed during a batch: the program ends after it without saving.
    bool EndAfterBatch() const { return endAfterBatch_; }

signals:
    void batchFinished(const varnello::TBatchResult& result);
    // The audio track choice lists the selected file's streams (read on a worker).
    void audioTracksShown();
    // An add (chosen files, a folder, a drop, a list file) has ended; a
    // folder is searched on a worker first, so this comes later than the call.
    void addFinished();

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // building (mainwindow_build.cpp)
    void BuildWidgets();
    void BuildMenus();
    void BuildToolbar();
    void BuildTray();
    void ConnectCommands();
    void FillColumnsMenu(QMenu* menu);
    // The profile box from the profiles found last, in the current language.
    void FillProfileBox();

    // commands (mainwindow_commands.cpp)
    void actAddFiles();
    void actAddFolder();
    void actLoadFileList();
    void actSaveFileList();
    void actSaveBAT();
    void actPlay(bool fromPercent, int percent);
    void actLoadProfile();
    void actSaveProfile();
    void actLoadSelectedProfile();
    void actSetDefaultEncoderSettings();
    void actBrowseOutDir();
    void actExploreOutDir();
    // F1: the manual shipped with the program, in the desktop's browser.
    void actHelp();
    void actExploreDirectory();
    void actStayOnTop(bool on);
    void actShowHideMainWindow();
    void actMinimizeToTray();
    void actAbort();
    void StopAdding();
    void OnBatchFinished(const TBatchResult& result);
    void OnPreviewFinished(quint32 exitCode);
    void ShowFromNotice();
    void OpenIconFile(int row);
    void CalcFooterNow();
    // UpdateCbAudioTrackNo: the audio track choice lists the selected file's streams.
    void UpdateCbAudioTrackNo();
    void AudioTracksRead(const QString& file, const TVideoFileInfo& info);
    void RefillAudioTrackChoice();
    // The choice shown becomes the shown file's own.
    void RememberShownTrackChoice();
    void SettingsPanelCollapsedChanged(bool collapsed);

    // IFileListScreen. Adding runs to its end (the analysis runs in the
    // background); the footer follows ListChanged, once
    // per burst of additions, and the grid scrolls to its end once, after it.
    void ListFileNotRead(const QString& lstFile, const QString& reason) override;
    void ListFileLinesLeftOut(const QString& lstFile, const QList<qint64>& lineNumbers) override;
    void UpdateInitialFolders(const QString& dir) override { settings_.LastDir = dir; }
    bool StopRequested() override { return stopAdding_; }
    void ScrollToLastRow() override;
    void ShowAnalysisProgress(int done, int total);
    // Every control off during a batch or a long list operation, on again after it.
    void DisableAll();
    void EnableAll();
    // What follows a batch (its result's follow-up): warning, error log,
    // power-off; the close is the caller's.
    void CarryOutFollowUp(const TBatchResult& result);

    void SyncFromControls();
    void SyncToControls();
    void BeginLongOperation();
    void EndLongOperation();
    // The note on the files the type filter kept out of the last add.
    void ShowRefusedNote();
    // Ticks "Accept all media files" and adds the media files the last add
    // kept out.
    void AdmitRefused();
    // Searches the folders on a worker while the window goes on (Abort and a
    // close stop the search; nothing is added then), then adds on the
    // window's thread: add gets the searches (none without folders).
    void SearchFoldersThenAdd(const QStringList& folders, std::function<void(const TFolderSearches*)> add);

    TAppContext& ctx_;
    TMainSettings& settings_;
    std::unique_ptr<TMainActions> actions_;
    TFileIconList iconList_;
    TFileIcons icons_;
    std::unique_ptr<TFileListModel> model_;
    TErrorLog errorLog_;
    std::vector<TProfileInfo> profiles_;
    ISecondaryWindows defaultWindows_;
    ISecondaryWindows* windows_ = &defaultWindows_;
    TWarningBox warnings_;
    TErrorBox errorBox_;
    TBatchEndNotice batchEndNotice_{[this] { ShowFromNotice(); }};

    QSplitter* spMain_ = nullptr;
    TFileListView* view_ = nullptr;
    TFooterBar* footer_ = nullptr;
    TRefusedNote* refusedNote_ = nullptr;
    TSettingsPanel* settingsPanel_ = nullptr;
    TMetadataPanel* metadataPanel_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QMenu* fileListMenu_ = nullptr;
    QMenu* encoderMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QMenu* columnsMenu_ = nullptr;
    QMenu* listMenu_ = nullptr;
    QMenu* listColumnsMenu_ = nullptr;
    QMenu* playMenu_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    QLabel* status_ = nullptr;
    TProfileDelegate* profileDelegate_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QPushButton* abortButton_ = nullptr;
    QPushButton* openFolderButton_ = nullptr;
    std::unique_ptr<TStatusBarView> statusView_;
    // The running batch (a script export too) and what it reports to.
    std::unique_ptr<TBatchRun> batch_;
    TLogindPowerOff powerOff_;
    // The playing preview.
    std::unique_ptr<TToolProcess> player_;
    std::function<bool()> trayAvailable_;
    // The analysis behind the audio track choice, and the file it is of.
    std::unique_ptr<TVideoFileInfo> trackInfo_;
    QString trackInfoPending_; // being read on trackPool_
    QString trackInfoFile_;
    TAudioTrackChoices trackChoices_;
    int settingsPanelWidth_ = 0; // the column's width before it was folded
    QString readyText_;          // "Ready" in the language the rows were given it

    bool updating_ = false;
    bool columnsToFit_ = false; // the settings brought no column layout of the user's
    TListAppearance fitLayout_;  // ... and these are the widths to fit
    bool closing_ = false;
    bool endAfterBatch_ = false;
    bool closeRequested_ = false;
    QStringList switchErrors_;
    bool closeFinished_ = false;
    bool commandLineBatch_ = false;
    std::optional<int> exitStatus_;
    // Reads the selected file's streams; stopped and waited for when the window goes.
    QThreadPool trackPool_;
    std::shared_ptr<std::atomic<bool>> trackCancel_ = std::make_shared<std::atomic<bool>>(false);
    // Searches the folders of an add; the search under way (none: null).
    QThreadPool searchPool_;
    std::shared_ptr<std::atomic<bool>> searchCancel_;
    bool stopAdding_ = false; // Abort or a close during an add
    bool stayOnTop_ = false;
    bool scrollDue_ = false;
    int analysisDone_ = 0; // the last analysis progress the list told
    int analysisTotal_ = 0;
};

} // namespace varnello::ui
