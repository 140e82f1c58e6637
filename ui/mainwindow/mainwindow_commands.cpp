// The main window's commands: each collects what the user chose and hands it
// to the core.
#include "ui/mainwindow/mainwindow.h"

#include "appcore/startup.h"
#include "convert/outputname.h"
#include "convert/preview.h"
#include "core/identity.h"
#include "filelist/filelistops.h"
#include "filelist/sources.h"
#include "support/fileutil.h"
#include "support/shell.h"
#include "ui/dialogs/cmdline/formcmdline.h"
#include "ui/dialogs/common/varnellodialog.h"
#include "ui/filelist/filelistview.h"
#include "ui/mainwindow/actions.h"
#include "ui/mainwindow/refusednote.h"
#include "ui/panels/metadatapanel.h"
#include "ui/panels/settingspanel.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QThread>
#include <QToolBar>
#include <QUrl>

namespace varnello::ui {

namespace {

// The maker's pages (the addresses are ours to choose).
const QString kMakerSite = QStringLiteral("https://varnello.org");

// "Label|*.a;*.b|Label 2|*.c" (the form the string table keeps) as a Qt filter.
QString QtFilter(const QString& filter)
{
    // Reads the string as label/pattern pairs. For example, "Audio (*.mp3)|*.mp3;*.ogg|All|*"
    // becomes "Audio (*.mp3 *.ogg);;All (*)": the old parenthesised suffix is cut from the label
    // and the patterns, now space-separated, are appended in its place.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // The loop steps two parts at a time, so a trailing label with no patterns after it is
    // dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString label = parts.at(i);
        // Only a " (" that follows some label text is cut, so the rebuilt pattern list is never
        // shown twice.
        const qsizetype paren = label.indexOf(QLatin1String(" ("));
        if (paren > 0)
            label.truncate(paren);
        out.append(label + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    // A string with no '|' has a single part and forms no pair, so it is returned unchanged.
    return out.isEmpty() ? filter : out.join(QStringLiteral(";;"));
}

// Falls back (for example to the music folder) when the remembered folder is empty or no longer
// exists.
QString StartDir(const QString& dir, const QString& fallback)
{
    return IsExistingDir(dir) ? dir : fallback;
}

} // namespace

// Binds every menu and toolbar action to what it does. The helper connects triggered with this
// window as context, so the connections go with the window. Its slot may be a member function or a
// lambda.
void TMainWindow::ConnectCommands()
{
    TMainActions& a = *actions_;
    auto on = [this](QAction* action, auto slot) { connect(action, &QAction::triggered, this, slot); };
    on(a.actConvert, [this] { actConvertExecute(); });
    on(a.actSaveBAT, &TMainWindow::actSaveBAT);
    on(a.actAddFiles, &TMainWindow::actAddFiles);
    on(a.actAddFolder, &TMainWindow::actAddFolder);
    on(a.actRemoveChecked, [this] { model_->actRemoveChecked(); });
    on(a.actClearFileList, [this] { model_->actClearFileList(); });
    on(a.actCheckAll, [this] { model_->actCheckAll(); });
    on(a.actUncheckAll, [this] { model_->actUncheckAll(); });
    on(a.actInvertSelection, [this] { model_->actInvertSelection(); });
    on(a.actCheckSelected, [this] { model_->actCheckSelected(view_->SelectedRows()); });
    on(a.actUncheckSelected, [this] { model_->actUncheckSelected(view_->SelectedRows()); });
    on(a.actLoadFileList, &TMainWindow::actLoadFileList);
    on(a.actSaveFileList, &TMainWindow::actSaveFileList);
    on(a.actShowHideFileInfo, [this] { windows_->ToggleFileInfo(view_->SelectedRow()); });
    on(a.actExploreDirectory, &TMainWindow::actExploreDirectory);
    on(a.actShowProgressWindow, [this] { windows_->ShowProgressWindow(); });
    on(a.actLoadProfile, &TMainWindow::actLoadProfile);
    on(a.actSaveProfile, &TMainWindow::actSaveProfile);
    on(a.actLoadSelectedProfile, &TMainWindow::actLoadSelectedProfile);
    on(a.actSetDefaultEncoderSettings, &TMainWindow::actSetDefaultEncoderSettings);
    // The plain Play command starts at the preview start point, not at a percentage.
    on(a.actPlay, [this] { actPlay(false, 0); });
    on(a.actShowCmdLine, [this] { windows_->ToggleCommandLine(); });
    on(a.actShowHideFormErrors, [this] { windows_->ToggleErrorLog(); });
    on(a.actToolsInfo, [this] { windows_->ShowToolsInfo(); });
    on(a.actShowOptions, [this] { windows_->ShowOptions(); });
    // Stay-on-top uses toggled rather than triggered, because the handler needs the action's
    // checked state.
    connect(a.actStayOnTop, &QAction::toggled, this, &TMainWindow::actStayOnTop);
    on(a.actMinimizeToTray, &TMainWindow::actMinimizeToTray);
    on(a.actShowHideMainWindow, &TMainWindow::actShowHideMainWindow);
    // Exit goes through close(), the same path as closing the window from its title bar.
    on(a.actExit, &QWidget::close);
    // Esc closes the window only while no batch runs.
    on(a.actEsc, [this] {
        if (!ctx_.Batch.Running())
            close();
    });
    // Makes one handler per page; each call opens the maker's site plus the captured path through
    // the desktop shell.
    auto page = [](const QString& path) {
        return [path] {
            TXdgDesktopShell desktop;
            OpenWithShell(kMakerSite + path, desktop);
        };
    };
    on(a.actHelp, &TMainWindow::actHelp);
    on(a.actGoToHomePage, page(QStringLiteral("/products/varnello/")));
    on(a.actCheckUpdate, [this] { windows_->CheckUpdate(); });
    on(a.actAbout, [this] { windows_->ToggleAbout(); });
    on(a.actBrowseOutDir, &TMainWindow::actBrowseOutDir);
    on(a.actExploreOutDir, &TMainWindow::actExploreOutDir);
    on(a.actEditOutputDirList, [this] { windows_->EditOutputDirList(); });
    on(a.actShowHideSettingsPanel, [this] { settingsPanel_->SetCollapsed(!settingsPanel_->IsCollapsed()); });
    on(a.actPanelsExpand, [this] {
        settingsPanel_->ExpandAll(true);
        InitControls();
    });
    on(a.actPanelsCollapse, [this] {
        settingsPanel_->ExpandAll(false);
        InitControls();
    });
    // The four actions are matched by their position in this array to the panel index given to
    // ShowOnly (0 to 3). The loop count must stay equal to the array size.
    QAction* const panels[] = {a.actPanels_ShowOutput, a.actPanels_ShowProfile, a.actPanels_ShowAudio,
                               a.actPanels_ShowAdditional};
    for (int i = 0; i < 4; ++i)
        on(panels[i], [this, i] {
            settingsPanel_->ShowOnly(i);
            InitControls();
        });
    on(a.actTagCopy, [this] {
        TagCopy(ctx_.TagClipboard, metadataPanel_->Fields());
        InitControls();
    });
    on(a.actTagPaste, [this] {
        // TagPaste works on a copy of the fields now in the panel; the result is written back.
        TTagFields f = metadataPanel_->Fields();
        TagPaste(ctx_.TagClipboard, f);
        metadataPanel_->SetFields(f);
    });
    on(a.actTagClear, [this] {
        // Clearing starts from default fields, not from what the panel holds.
        TTagFields f;
        TagClear(f);
        metadataPanel_->SetFields(f);
    });
}

// Must be paired with EndLongOperation. It clears the stop flag and the refused count from the
// last add, hides the old note, shows Abort and disables the controls for the duration.
void TMainWindow::BeginLongOperation()
{
    stopAdding_ = false;
    model_->ResetRefusedCount();
    refusedNote_->hide();
    status_->setText(ctx_.Strings.Main.PleaseWait);
    abortButton_->setText(ctx_.Strings.Main.Abort);
    abortButton_->setVisible(true);
    DisableAll();
}

void TMainWindow::EndLongOperation()
{
    abortButton_->setVisible(false);
    // The existing comment already covers this line.
    ShowAnalysisProgress(analysisDone_, analysisTotal_); // "Ready" when nothing is analysed
    ShowRefusedNote();
    EnableAll();
    // The order matters: addFinished is emitted only after the controls are enabled again.
    emit addFinished();
    // A close asked for while files were being added is carried out only now, after the operation
    // has ended.
    if (closing_)
        close();
}

void TMainWindow::ShowRefusedNote()
{
    // Files the type filter refused are counted, explained and left out.
    refusedNote_->Show(RefusedFilesNotice(ctx_.Strings, model_->RefusedFiles()));
}

// Runs when the note's admit button is pressed. It does nothing while a batch runs or a folder
// search is still going on. Otherwise it switches the filter to accept all media files from now on
// and adds the media files that were refused.
void TMainWindow::AdmitRefused()
{
    if (ctx_.Batch.Running() || searchCancel_)
        return;
    // The list is copied before BeginLongOperation resets the model's refused count.
    const QStringList media = model_->RefusedFiles().Media;
    ctx_.AppParams.AcceptAllMediaFiles = true;
    BeginLongOperation();
    AddChosenFiles(*model_, ctx_, media, *this);
    model_->RenumNg();
    EndLongOperation();
}

// With no folders, add runs at once with nullptr. Otherwise the search runs on searchPool_ and its
// result comes back to the GUI thread through a queued call. While it runs, searchCancel_ is
// non-null, and new adds are turned away. If the search was cancelled, add is skipped, but
// EndLongOperation still runs.
void TMainWindow::SearchFoldersThenAdd(const QStringList& folders, std::function<void(const TFolderSearches*)> add)
{
    BeginLongOperation();
    if (folders.isEmpty()) {
        add(nullptr);
        EndLongOperation();
        return;
    }
    // The flag is shared between the worker, which reads it, and searchCancel_, which StopAdding
    // sets. Clearing searchCancel_ therefore never frees the flag while the worker still uses it.
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    searchCancel_ = cancel;
    searchPool_.start([this, folders, cancel, add = std::move(add)] {
        auto searched = std::make_shared<TFolderSearches>(SearchFolders(folders, *cancel));
        // The window waits for this pool before it goes.
        QMetaObject::invokeMethod(
            this,
            [this, searched, cancel, add] {
                // searchCancel_ is cleared before add runs, so later drops are accepted once this
                // search is over.
                searchCancel_.reset();
                if (!cancel->load())
                    add(searched.get());
                EndLongOperation();
            },
            Qt::QueuedConnection);
    });
}

// One Abort button serves both jobs: a running batch is aborted; otherwise the add in progress is
// stopped.
void TMainWindow::actAbort()
{
    if (BatchRunning())
        batch_->Abort();
    else
        StopAdding(); // a folder search or list load
}

void TMainWindow::StopAdding()
{
    // Sets stopAdding_ and, when a folder search runs, its cancel flag, which the worker reads.
    stopAdding_ = true;
    if (searchCancel_)
        searchCancel_->store(true);
}

void TMainWindow::actAddFiles()
{
    // The file-type filter depends on AcceptAllMediaFiles, so the dialog offers more types once
    // refused media files have been admitted.
    const QStringList files =
        QFileDialog::getOpenFileNames(this, actions_->actAddFiles->toolTip(), DialogStartDir(settings_.LastDir),
                                      QtFilter(AddFilesDialogFilter(ctx_.Strings, ctx_.AppParams.AcceptAllMediaFiles)));
    // A cancelled dialog returns an empty list; no long operation is begun.
    if (files.isEmpty())
        return;
    BeginLongOperation();
    AddChosenFiles(*model_, ctx_, files, *this);
    EndLongOperation();
}

void TMainWindow::actAddFolder()
{
    const QString dir =
        QFileDialog::getExistingDirectory(this, actions_->actAddFolder->toolTip(), DialogStartDir(settings_.LastDir));
    if (dir.isEmpty())
        return;
    SearchFoldersThenAdd(
        {dir}, [this, dir](const TFolderSearches* searched) { AddFolder(*model_, ctx_, dir, *this, searched); });
}

void TMainWindow::AddDroppedPaths(const QStringList& paths)
{
    // Nothing is taken while a batch runs or another add searches its folders.
    if (ctx_.Batch.Running() || searchCancel_)
        return;
    // DroppedFolders picks out the folders that must be searched. If there are none, the paths are
    // added at once.
    SearchFoldersThenAdd(DroppedFolders(ctx_, paths), [this, paths](const TFolderSearches* searched) {
        varnello::AddDroppedPaths(*model_, ctx_, paths, *this, searched);
    });
}

void TMainWindow::actLoadFileList()
{
    const QString file =
        QFileDialog::getOpenFileName(this, actions_->actLoadFileList->toolTip(), DialogStartDir(settings_.LastDir),
                                     QtFilter(FileListDialogFilter(ctx_.Strings.Main.dlgOpenFileList_Filter)));
    if (file.isEmpty())
        return;
    BeginLongOperation();
    LoadChosenFileList(*model_, ctx_, file, *this);
    // Rows are renumbered after a list is loaded, as they are after refused files are admitted.
    model_->RenumNg();
    EndLongOperation();
}

void TMainWindow::actSaveFileList()
{
    QString file = AskSaveFileName(this, actions_->actSaveFileList->toolTip(), DialogStartDir(settings_.LastDir),
                                   QtFilter(FileListDialogFilter(ctx_.Strings.Main.dlgSaveFileList_Filter)),
                                   QStringLiteral("lst"));
    if (file.isEmpty())
        return;
    // ".lst" is added when the name has no extension of its own.
    file = WithDefaultExtension(file, QStringLiteral(".lst"));
    if (const TSaveResult saved = SaveFileList(*model_, file); !saved)
        warnings_.ShowWarningBox(SaveFailedText(file, saved), QString());
}

// A list file that cannot be read, whether chosen, dropped or named on the
// command line, is reported; nothing of it was added.
void TMainWindow::ListFileNotRead(const QString& lstFile, const QString& reason)
{
    warnings_.ShowWarningBox(QStringLiteral("Cannot open file \"%1\". %2").arg(lstFile, reason), QString());
}

void TMainWindow::ListFileLinesLeftOut(const QString& lstFile, const QList<qint64>& lineNumbers)
{
    warnings_.ShowWarningBox(ListLinesLeftOutText(lstFile, lineNumbers), QString());
}

bool TMainWindow::BatchRunning() const
{
    // batch_ is null between runs, because each finish handler gives up ownership of its run.
    return batch_ && batch_->IsRunning();
}

// Uses the same batch run as Convert, started with the chosen script file and a true flag. This
// run gets no status view or progress window, and its finish is handled here rather than by
// OnBatchFinished.
void TMainWindow::actSaveBAT()
{
    if (BatchRunning())
        return;
    const QString file = AskScriptFileName(this, ctx_.Strings, DialogStartDir(settings_.LastDir));
    if (file.isEmpty())
        return;
    // The controls are read into settings_ first, because the run is built from settings_.
    SyncFromControls();
    batch_ = std::make_unique<TBatchRun>(ctx_, *model_, errorLog_);
    connect(batch_.get(), &TBatchRun::begun, this, &TMainWindow::DisableAll);
    connect(batch_.get(), &TBatchRun::finished, this, [this](const TBatchResult& result) {
        // The run is still inside its own signal: it goes later.
        batch_.release()->deleteLater();
        EnableAll();
        CarryOutFollowUp(result);
    });
    const TTagFields fields = metadataPanel_->Fields();
    batch_->Start({settings_.Encoder, settings_.Output, settings_.Tags, fields}, file, true);
}

// Nothing starts while any batch runs, whether seen by the context or by batch_. The status view
// and the progress window are attached, and both signals connected, before Start, so nothing the
// run emits is missed.
void TMainWindow::actConvertExecute()
{
    if (ctx_.Batch.Running() || BatchRunning())
        return;
    refusedNote_->hide();
    SyncFromControls();
    batch_ = std::make_unique<TBatchRun>(ctx_, *model_, errorLog_);
    statusView_->ForgetOutputFolder();
    statusView_->Watch(*batch_);
    windows_->BatchStarted(*batch_, [this] { actAbort(); });
    connect(batch_.get(), &TBatchRun::begun, this, &TMainWindow::DisableAll);
    connect(batch_.get(), &TBatchRun::finished, this, &TMainWindow::OnBatchFinished);
    // A close request left over from an earlier run must not close the window after this one.
    closeRequested_ = false;
    const TTagFields fields = metadataPanel_->Fields();
    batch_->Start({settings_.Encoder, settings_.Output, settings_.Tags, fields});
}

void TMainWindow::StartCommandLineBatch()
{
    actConvertExecute();
    // True only when a batch actually started; a run that ended inside Start has already emptied
    // batch_.
    commandLineBatch_ = BatchRunning();
}

// Shows the run's warning with the product name as its title, then the error log. The log goes to
// its own window when there is one, and to the plain error box otherwise. Last, it powers off the
// computer if the run asked for it.
void TMainWindow::CarryOutFollowUp(const TBatchResult& result)
{
    const TBatchFollowUp& next = result.Next;
    if (!next.Warning.isEmpty())
        warnings_.ShowWarningBox(next.Warning, kProductName);
    if (next.ShowErrors) {
        const QString caption = ErrorWindowCaption(ctx_.Strings.Main.Errors, result.Failed);
        if (!windows_->ShowErrorLog(errorLog_, caption, next.ModalErrors))
            errorBox_.ShowErrorLog(errorLog_, caption, next.ModalErrors);
    }
    if (next.PowerOff)
        ShutdownComputer(powerOff_);
}

void TMainWindow::OnBatchFinished(const TBatchResult& finished)
{
    // The result is copied before ownership of the batch is given up.
    const TBatchResult result = finished;
    // Reads and clears the flag in one step, so the next batch starts with it false.
    const bool commandLine = std::exchange(commandLineBatch_, false);
    // The run is still inside its own signal: it goes later.
    batch_.release()->deleteLater();
    EnableAll();
    windows_->BatchEnded(result.Next.HideProgress);
    // The status bar shows the batch's last display (its summary, the bar and
    // Abort gone); an early end has no summary (its warning says why) and
    // leaves the window ready.
    if (BatchSummaryText(ctx_.Strings, result).isEmpty())
        status_->setText(ctx_.Strings.Main.Ready);
    CarryOutFollowUp(result);

    // A close during the batch (or one the naming asked for) ends the program
    // without saving; the after-conversion choice closes the usual way.
    const bool namingClose = result.End == beNamingError && result.CloseRequested;
    // There are three outcomes. The program may end at once: the window is hidden and the event
    // loop is left with the batch's exit status, without going through close(). The window may
    // close the usual way. Or the window stays and the user is told the batch has ended.
    if (endAfterBatch_ || namingClose) {
        // A naming close is treated from here on like a requested end after the batch.
        endAfterBatch_ = true;
        closeFinished_ = true;
        windows_->CloseAll();
        hide();
        exitStatus_ = BatchExitStatus(result);
        QCoreApplication::exit(*exitStatus_);
    } else if (closeRequested_ || result.CloseRequested) {
        close();
        // The command line's batch that ends the program ends it with its status.
        if (commandLine && closeFinished_)
            exitStatus_ = BatchExitStatus(result);
    } else {
        // Watched means shown (not in the tray) with one of our windows in front.
        const bool watched = isVisible() && !isMinimized() && QApplication::activeWindow() != nullptr;
        batchEndNotice_.BatchEnded(ctx_.Strings, ctx_.AppParams.NotifyWhenDone, watched, result);
    }
    // Emitted only after every follow-up above has been carried out.
    emit batchFinished(result);
}

void TMainWindow::ShowFromNotice()
{
    // Uses the show/hide command, so the tray icon and the secondary windows follow the main
    // window.
    if (!isVisible())
        actShowHideMainWindow();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TMainWindow::actPlay(bool fromPercent, int percent)
{
    // With nothing selected, the first row is previewed. An empty list leaves the row invalid, and
    // nothing is played.
    if (model_->RowCount() > 0 && view_->SelectedRows().isEmpty())
        view_->selectRow(0);
    const int row = view_->SelectedRow();
    if (!model_->IsValidRowIndex(row))
        return;
    SyncFromControls();
    SetPreviewStart(ctx_, fromPercent, percent);
    const TListRowInfo info = RowInfoFromModel(*model_, row);
    // A preview still playing is stopped; its end tells nothing any more.
    if (player_)
        player_.release()->deleteLater();
    QString why;
    // A failure with no reason given stays silent.
    if (!PreparePreview(ctx_, settings_.Encoder, &info, MediaFileAnalyzer(ctx_), &why)) {
        if (!why.isEmpty())
            warnings_.ShowWarningBox(why, QString());
        return;
    }
    // ffplay plays on its own; the window goes on.
    player_ = std::make_unique<TToolProcess>(&ctx_.EncoderOutput);
    connect(player_.get(), &TToolProcess::finished, this, &TMainWindow::OnPreviewFinished);
    const TEncodingParams& ep = ctx_.CurrentEncodingParams;
    const TConsoleRunResult r = player_->Start(ep.ffplay, ep.ParamsFFplay);
    // A player that did not start is dropped at once, so player_ never holds a dead process.
    if (!r.Started) {
        player_.reset();
        warnings_.ShowWarningBox(PreviewOutcomeText(ctx_, r), QString());
        return;
    }
    // The context tracks the running player until OnPreviewFinished clears it.
    ctx_.Process.CurrentChild = player_->Child();
}

// Clears the tracked child and frees the player, then passes the exit code, as a started run, to
// PreviewOutcomeText. Nothing is shown while the window is closing.
void TMainWindow::OnPreviewFinished(quint32 exitCode)
{
    ctx_.Process.CurrentChild = TCurrentChild{};
    player_.release()->deleteLater();
    TConsoleRunResult r;
    r.Started = true;
    r.ExitCode = exitCode;
    const QString outcome = PreviewOutcomeText(ctx_, r);
    if (!outcome.isEmpty() && !closing_)
        warnings_.ShowWarningBox(outcome, QString());
}

void TMainWindow::actLoadProfile()
{
    const QString file =
        QFileDialog::getOpenFileName(this, actions_->actLoadProfile->toolTip(), ctx_.AppParams.ProfilesDir,
                                     QtFilter(ctx_.Strings.Main.dlgOpenProfile_Filter));
    if (file.isEmpty())
        return;
    // The controls are read in first, so the settings the profile leaves alone keep their current
    // values before the loaded ones are shown.
    SyncFromControls();
    LoadProfile(file, settings_.Encoder, ctx_.Strings.Main.Auto);
    SyncToControls();
}

void TMainWindow::actSaveProfile()
{
    QString file = AskSaveFileName(this, actions_->actSaveProfile->toolTip(), ctx_.AppParams.ProfilesDir,
                                   QtFilter(ctx_.Strings.Main.dlgSaveProfile_Filter), QStringLiteral("ini"));
    if (file.isEmpty())
        return;
    file = WithDefaultExtension(file, QStringLiteral(".ini"));
    SyncFromControls();
    // On failure the list is not refreshed.
    if (!SaveProfile(file, settings_.Encoder))
        return;
    GetProfiles();
    // After the list is reloaded, the saved profile is selected when SelectionAfterSave finds it;
    // a negative index leaves the combo as it was.
    const int index = SelectionAfterSave(file, ctx_.AppParams.ProfilesDir, profiles_);
    if (index >= 0)
        settingsPanel_->ProfileList()->setCurrentIndex(index);
}

void TMainWindow::actLoadSelectedProfile()
{
    const TAppParams& ap = ctx_.AppParams;
    // The combo's current item is mapped to the last session's file, a profile file, the defaults
    // or nothing.
    const TProfileChoice choice = ProfileForComboItem(settingsPanel_->ProfileList()->currentIndex(), profiles_,
                                                      ap.ProfilesDir, ap.LastProfileFile);
    SyncFromControls();
    switch (choice.kind) {
    case TProfileChoice::LastSession:
    case TProfileChoice::ProfileFile:
        LoadProfile(choice.FileName, settings_.Encoder, ctx_.Strings.Main.Auto);
        break;
    case TProfileChoice::Defaults:
        SetDefaultParams(settings_.Encoder, ctx_.Strings.Main.Auto);
        break;
    case TProfileChoice::Nothing:
        // Nothing returns before SyncToControls, so the controls keep what they already show.
        return;
    }
    SyncToControls();
}

void TMainWindow::actSetDefaultEncoderSettings()
{
    SyncFromControls();
    SetDefaultParams(settings_.Encoder, ctx_.Strings.Main.Auto);
    SyncToControls();
}

void TMainWindow::actBrowseOutDir()
{
    // Reading the controls first lets the dialog start in a folder that was typed but not yet
    // applied.
    SyncFromControls();
    const QString dir =
        QFileDialog::getExistingDirectory(this, QString(), StartDir(settings_.Output.cbOutDir.Text, MusicDir()));
    if (dir.isEmpty())
        return;
    settings_.Output.cbOutDir.Text = dir;
    SyncToControls();
}

void TMainWindow::actExploreOutDir()
{
    SyncFromControls();
    TXdgDesktopShell desktop;
    // The folder the chosen mode writes to (an empty custom box stands for
    // one); beside each input, the selected row's folder.
    const int mode = settings_.Output.cbOutDirMode.ItemIndex;
    const int row = view_->SelectedRow();
    const QString dir = mode != 0                      ? OutputModeFolder(mode, settings_.Output.cbOutDir.Text)
                        : model_->IsValidRowIndex(row) ? model_->GetNgDirectory(row)
                                                       : QString();
    if (dir.isEmpty())
        return;
    if (!desktop.OpenUrl(dir))
        warnings_.ShowWarningBox(NoFolderProgramText(dir), QStringLiteral("Warning"));
}

void TMainWindow::actHelp()
{
    const QString manual = ManualFile(ctx_.AppParams);
    // If there is no manual, or it cannot be opened, the warning names the expected path:
    // SharedDirectory plus "/doc/manual.html".
    if (manual.isEmpty() || !QDesktopServices::openUrl(QUrl::fromLocalFile(manual)))
        warnings_.ShowWarningBox(ExpandLangText(ctx_.Strings.Main.ManualNotFound,
                                                ctx_.AppParams.SharedDirectory + QStringLiteral("/doc/manual.html")),
                                 QString());
}

void TMainWindow::actExploreDirectory()
{
    const int row = view_->SelectedRow();
    if (!model_->IsValidRowIndex(row))
        return;
    TXdgDesktopShell desktop;
    // Gets both the folder and the full file name; problems are reported through warnings_.
    ExploreFileOrDir(model_->GetNgDirectory(row), model_->GetNgFullFileName(row), desktop, warnings_);
}

void TMainWindow::OpenIconFile(int row)
{
    // FileToOpenAfterIconClick chooses the file for the icon column; an empty name means there is
    // nothing to open.
    const QString file = FileToOpenAfterIconClick(*model_, ctx_.AppParams, colIcon, row);
    if (file.isEmpty())
        return;
    TXdgDesktopShell desktop;
    OpenWithShell(file, desktop);
}

void TMainWindow::actStayOnTop(bool on)
{
    stayOnTop_ = on;
    const bool visible = isVisible();
    // Changing window flags hides a shown window in Qt, so it is shown again only if it was
    // visible before.
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        show();
    windows_->StayOnTopChanged(on);
}

void TMainWindow::actMinimizeToTray()
{
    // Without a tray the window would be lost: it is minimised instead.
    if (!trayAvailable_()) {
        showMinimized();
        return;
    }
    tray_->show();
    hide();
    InitControls();
}

// Hiding without a tray minimises the window and returns early, so the tray icon and the controls
// are left as they were. Showing the window also reopens the progress window while a batch runs.
void TMainWindow::actShowHideMainWindow()
{
    if (isVisible()) {
        if (!trayAvailable_()) {
            showMinimized();
            return;
        }
        windows_->HideWithMainWindow();
        hide();
    } else {
        show();
        windows_->ShowWithMainWindow();
        if (ctx_.Batch.Running())
            windows_->ShowProgressWindow();
    }
    // The tray icon is visible exactly when the main window is hidden.
    tray_->setVisible(!isVisible());
    InitControls();
}

} // namespace varnello::ui
