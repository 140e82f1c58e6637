#include "ui/mainwindow/mainwindow.h"

#include "appcore/controlrules.h"
#include "appcore/runparams.h"
#include "appcore/startup.h"
#include "convert/encodingparams.h"
#include "convert/outputname.h"
#include "convert/preview.h"
#include "core/identity.h"
#include "filelist/columns.h"
#include "filelist/filelistops.h"
#include "filelist/sources.h"
#include "ui/dialogs/common/mnemonics.h"
#include "ui/dialogs/common/varnellodialog.h"
#include "ui/filelist/filelistview.h"
#include "ui/filelist/footerbar.h"
#include "ui/mainwindow/actions.h"
#include "ui/mainwindow/refusednote.h"
#include "ui/panels/binding.h"
#include "ui/panels/metadatapanel.h"
#include "ui/panels/profiledelegate.h"
#include "ui/panels/settingspanel.h"
#include "ui/panels/wheelguard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <utility>

namespace varnello::ui {

TMainWindow::TMainWindow(TAppContext& ctx, TMainSettings& settings, QWidget* parent)
    : QMainWindow(parent), ctx_(ctx), settings_(settings), actions_(std::make_unique<TMainActions>(this)),
      icons_(&iconList_), model_(std::make_unique<TFileListModel>(ctx)), warnings_(this), errorBox_(this),
      trayAvailable_([] { return QSystemTrayIcon::isSystemTrayAvailable(); })
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(kAppTitle);
    setMinimumSize(kMainWindowMinWidth, kMainWindowMinHeight);
    resize(1024, 722);
    icons_.AddIcon(kChapterIconKey, QVariant::fromValue(style()->standardIcon(QStyle::SP_MediaSeekForward)));
    model_->SetFileIcons(&icons_);
    model_->SetBackgroundAnalysis(true);

    BuildWidgets();
    BuildMenus();
    BuildToolbar();
    BuildTray();
    ConnectCommands();

    connect(model_.get(), &TFileListModel::ListChanged, this, &TMainWindow::InitControls);
    connect(model_.get(), &TFileListModel::AnalysisProgress, this, &TMainWindow::ShowAnalysisProgress);
    connect(view_, &TFileListView::SelectionChangedRows, this, &TMainWindow::UpdateCbAudioTrackNo);
    connect(view_, &TFileListView::SelectionChangedRows, this, &TMainWindow::InitControls);
    // A removed or re-added file is analysed afresh when it is selected again,
    // and its track choice goes with it.
    const auto filesLeft = [this] {
        trackInfoFile_.clear();
        trackChoices_.KeepOnly([this](const QString& file) { return model_->IsFileOnList(file); });
    };
    connect(model_.get(), &QAbstractItemModel::rowsRemoved, this, filesLeft);
    connect(model_.get(), &QAbstractItemModel::modelReset, this, filesLeft);
    // Only a choice the user makes reaches this: the window's own refills are silent.
    connect(settingsPanel_->AudioTrackList(), &QComboBox::currentIndexChanged, this,
            &TMainWindow::RememberShownTrackChoice);
    connect(settingsPanel_, &TSettingsPanel::CollapsedChanged, this, &TMainWindow::SettingsPanelCollapsedChanged);
    connect(view_, &TFileListView::PathsDropped, this, &TMainWindow::AddDroppedPaths);
    connect(view_, &TFileListView::IconClicked, this, &TMainWindow::OpenIconFile);
    connect(settingsPanel_, &TSettingsPanel::RulesInputChanged, this, &TMainWindow::InitControls);
    connect(metadataPanel_, &TMetadataPanel::RulesInputChanged, this, &TMainWindow::InitControls);
    connect(abortButton_, &QPushButton::clicked, this, &TMainWindow::actAbort);
    connect(openFolderButton_, &QPushButton::clicked, this, [this] {
        TXdgDesktopShell desktop;
        OpenWithShell(statusView_->OutputFolder(), desktop);
    });
    TWheelGuard::Install(settingsPanel_);
    TWheelGuard::Install(metadataPanel_);
    profileDelegate_ = new TProfileDelegate(
        profiles_, [this] { return ctx_.AppParams.StyleName; }, settingsPanel_->ProfileList());
    settingsPanel_->ProfileList()->setItemDelegate(profileDelegate_);
    settingsPanel_->SetBitrateInfoFile(ctx_.AppParams.AudioBitratesFile);
    connect(settingsPanel_->ProfileList(), &QComboBox::currentIndexChanged, this,
            [this] { profileDelegate_->ColourClosedBox(settingsPanel_->ProfileList()); });
    // An entry the user chooses is loaded at once ("<-- Load" loads it
    // again); the window's own selections (after a save, a new list) load
    // nothing.
    connect(settingsPanel_->ProfileList(), &QComboBox::activated, this, &TMainWindow::actLoadSelectedProfile);
    readyText_ = ctx_.Strings.Main.Ready;
    status_->setText(readyText_);
}

TMainWindow::~TMainWindow()
{
    trackCancel_->store(true);
    trackPool_.waitForDone();
    if (searchCancel_)
        searchCancel_->store(true);
    searchPool_.waitForDone();
    // The view and its delegate refer to the model: they go first.
    delete spMain_;
    spMain_ = nullptr;
}

void TMainWindow::SetSecondaryWindows(ISecondaryWindows* windows)
{
    windows_ = windows ? windows : &defaultWindows_;
}

void TMainWindow::ApplySettings()
{
    updating_ = true;
    const TWindowPlacement& w = settings_.Window;
    // Never bigger than the screen the window lands on, and wholly on it,
    // whatever the settings say; closing saves what is shown.
    QRect placed(w.Left, w.Top, qMax(w.Width, kMainWindowMinWidth), qMax(w.Height, kMainWindowMinHeight));
    placed = FitToScreen(placed, AvailableScreenArea(placed));
    resize(placed.size().expandedTo(minimumSize()));
    if (w.Left != 0 || w.Top != 0)
        move(placed.topLeft());
    if (w.Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
    settingsPanel_->LoadFrom(settings_);
    metadataPanel_->LoadFrom(settings_.Tags);
    metadataPanel_->SetGenres(GenreItems());
    metadataPanel_->SetExpanded(settings_.Panels.fpTagExpanded);
    columnsToFit_ = IsDefaultColumnLayout(settings_.List.Columns);
    if (columnsToFit_)
        fitLayout_ = settings_.List;
    ApplyListAppearance();
    actions_->actEsc->setEnabled(settings_.EscExit);
    updating_ = false;
}

void TMainWindow::ApplyListAppearance()
{
    view_->ApplyAppearance(settings_.List);
    footer_->setVisible(settings_.List.GridFooter);
}

void TMainWindow::SetLang()
{
    const TAppStrings& S = ctx_.Strings;
    const TMainModuleStrings& M = S.Main;
    actions_->Retranslate(S);
    fileMenu_->setTitle(M.mnuFile);
    fileListMenu_->setTitle(M.mnuFileList);
    encoderMenu_->setTitle(M.mnuEncoder);
    helpMenu_->setTitle(M.mnuHelp);
    columnsMenu_->setTitle(M.mnuColumns);
    listColumnsMenu_->setTitle(M.mnuColumns);
    playMenu_->setTitle(ExpandLangText(M.StartFrom_Percent, QStringLiteral("...")));
    for (QAction* item : playMenu_->actions())
        item->setText(ExpandLangText(M.StartFrom_Percent, QString::number(item->data().toInt()) + QLatin1Char('%')));
    // Toolbar captions: the short button texts of the string table (a tool
    // button shows its action's icon text).
    const TMainActions& a = *actions_;
    const std::pair<QAction*, QString> buttons[] = {{a.actAddFiles, M.btnAdd},
                                                    {a.actAddFolder, M.btnAddFolder},
                                                    {a.actRemoveChecked, M.btnRemove},
                                                    {a.actConvert, M.btnConvert},
                                                    {a.actShowHideFileInfo, M.btnFileInfo},
                                                    {a.actShowOptions, M.btnOptions},
                                                    {a.actPlay, WithoutMnemonic(M.Play)},
                                                    {a.actBrowseOutDir, QStringLiteral("...")}};
    for (const auto& [action, text] : buttons)
        if (!text.isEmpty())
            action->setIconText(text);
    abortButton_->setText(M.Abort);
    openFolderButton_->setText(M.OpenOutputFolder);

    updating_ = true;
    const TControlTexts texts = ControlTextsOf(S);
    SyncFromControls();
    ApplyControlTexts(settings_.Encoder, texts);
    RefillAudioTrackChoice();
    settings_.Output.cbOutDirMode.Items = texts.OutDirModes;
    settings_.Output.cbOutputExists.Items = texts.OutputExists;
    settings_.Tags.cbTagSettings.Items = texts.TagSettings;
    settingsPanel_->LoadFrom(settings_);
    metadataPanel_->LoadFrom(settings_.Tags);
    settingsPanel_->SetLang(S);
    metadataPanel_->SetLang(S);
    FillProfileBox();
    model_->LanguageChanged();
    RetranslateReadyStatus(*model_, readyText_, M.Ready);
    if (status_->text() == readyText_)
        status_->setText(M.Ready);
    readyText_ = M.Ready;
    refusedNote_->Retranslate(S);
    if (!refusedNote_->isHidden())
        ShowRefusedNote();
    updating_ = false;
    windows_->LanguageChanged();
    InitControls();
}

void TMainWindow::InitControls()
{
    if (updating_)
        return;
    updating_ = true;
    TControlRuleInput in;
    const QList<int> selected = view_->SelectedRows();
    in.Grid = model_->GetGridInfo(selected);
    settingsPanel_->FillRuleInput(in);
    metadataPanel_->FillRuleInput(in);
    in.TagsCopied = ctx_.TagClipboard.Filled;
    const TControlRules r = InitControlsRules(in);
    TMainActions& a = *actions_;
    const bool busy = ctx_.Batch.Running();
    auto set = [busy](QAction* action, bool on) { action->setEnabled(on && !busy); };
    set(a.actSaveFileList, r.List.actSaveFileList);
    set(a.actClearFileList, r.List.actClearFileList);
    set(a.actInvertSelection, r.List.actInvertSelection);
    set(a.actShowHideFileInfo, r.List.actShowHideFileInfo);
    set(a.actPlay, r.List.actPlay);
    set(a.actConvert, r.List.actConvert);
    set(a.actRemoveChecked, r.List.actRemoveChecked);
    set(a.actSaveBAT, r.List.actSaveBAT);
    set(a.actCheckAll, r.List.actCheckAll);
    set(a.actUncheckAll, r.List.actUncheckAll);
    set(a.actCheckSelected, r.List.actCheckSelected);
    set(a.actUncheckSelected, r.List.actUncheckSelected);
    const int row = view_->SelectedRow();
    const bool validRow = model_->IsValidRowIndex(row);
    set(a.actExploreDirectory, validRow);
    a.actExploreDirectory->setText(
        ExploreDirectoryCaption(ctx_.Strings, validRow ? EscapeMnemonic(model_->GetNgDirectory(row)) : QString()));
    for (QAction* action : {a.actBrowseOutDir, a.actEditOutputDirList})
        set(action, r.CustomOutDir);
    set(a.actExploreOutDir, r.ExploreOutDir);
    settingsPanel_->ShowOutDirOfMode(r.CustomOutDir, OutputModeFolder(in.OutDirMode, QString()));
    for (QAction* action : {a.actTagCopy, a.actTagClear})
        set(action, r.TagFields);
    set(a.actTagPaste, r.TagPaste);
    a.actShowHideMainWindow->setText(isVisible() ? ctx_.Strings.Main.actMinimizeToTray
                                                 : ctx_.Strings.Main.actShowMainWindow);
    settingsPanel_->ApplyRules(r);
    metadataPanel_->ApplyRules(r, ctx_.Strings.Main.cpTag);
    CalcFooterNow();
    updating_ = false;
}

void TMainWindow::GetProfiles()
{
    const TAppParams& ap = ctx_.AppParams;
    profiles_ = varnello::GetProfiles(ap.ProfilesDir, ap.LastProfileFile);
    FillProfileBox();
}

void TMainWindow::FillProfileBox()
{
    QComboBox* box = settingsPanel_->ProfileList();
    const int index = box->currentIndex();
    SetComboItems(box, ProfileComboItems(profiles_, ctx_.Strings.Main.cbProfile_TheLastSessionSettings,
                                         ctx_.Strings.Main.cbProfile_DefaultSettings));
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : 0);
    profileDelegate_->ColourClosedBox(box);
}

void TMainWindow::ParseCommandLine(const QStringList& args)
{
    TAppParams& ap = ctx_.AppParams;
    SyncFromControls();
    TRunParamsTarget target{ap, settings_.Encoder, ctx_.Strings.Main.Auto,
                            // Named one by one ("Open with" too): any media file is taken.
                            [this](const QString& f) { model_->AddToList(f, true, TTypeFilter::AnyMedia); },
                            [this](const QString& f) { LoadFileList(*model_, ctx_, f, *this); }, nullptr, nullptr};
    switchErrors_.clear();
    model_->ResetRefusedCount();
    target.SwitchError = [this](const QString& argument, const QString& reason) {
        switchErrors_ << SwitchErrorLine(argument, reason);
    };
    model_->BeginAddBatch();
    ParseRunParams(args, target);
    model_->RenumNg();
    model_->EndAddBatch();
    SyncToControls();
    ShowRefusedNote();
}

const TMainSettings& TMainWindow::Settings()
{
    SyncFromControls();
    return settings_;
}

void TMainWindow::SyncFromControls()
{
    settingsPanel_->StoreTo(settings_);
    metadataPanel_->StoreTo(settings_.Tags);
    settings_.Panels.fpTagExpanded = metadataPanel_->IsExpanded();
    view_->StoreColumns(settings_.List);
    if (!isMaximized() && !isMinimized()) {
        settings_.Window.Left = x();
        settings_.Window.Top = y();
        settings_.Window.Width = width();
        settings_.Window.Height = height();
    }
    settings_.Window.Maximized = isMaximized();
}

void TMainWindow::SyncToControls()
{
    const bool wasUpdating = updating_;
    updating_ = true;
    RefillAudioTrackChoice();
    settingsPanel_->LoadFrom(settings_);
    metadataPanel_->LoadFrom(settings_.Tags);
    // A profile or the defaults loaded while a file is shown choose its track.
    RememberShownTrackChoice();
    updating_ = wasUpdating;
    InitControls();
}

void TMainWindow::UpdateCbAudioTrackNo()
{
    // The tools are busy while a batch or a preview runs; the choice keeps its items.
    const int row = view_->SelectedRow();
    if (!model_->IsValidRowIndex(row) || ctx_.Batch.Running() || ctx_.Process.CurrentChild.ProcessId != 0)
        return;
    const QString file = model_->GetNgFullFileName(row);
    if ((trackInfo_ && file == trackInfoFile_) || file == trackInfoPending_)
        return;
    // The streams are read on a worker: moving through a long list never
    // waits for the tools. Only the answer for the file still selected counts.
    trackInfoPending_ = file;
    trackPool_.start([this, file, analyze = WorkerFileAnalyzer(ctx_, trackCancel_)] {
        auto info = std::make_shared<TVideoFileInfo>();
        ClearVideoFileInfo(*info);
        analyze(*info, file);
        // The window waits for this pool before it goes.
        QMetaObject::invokeMethod(
            this, [this, file, info] { AudioTracksRead(file, *info); }, Qt::QueuedConnection);
    });
}

void TMainWindow::AudioTracksRead(const QString& file, const TVideoFileInfo& info)
{
    if (file != trackInfoPending_)
        return;
    trackInfoPending_.clear();
    if (ctx_.Batch.Running())
        return;
    trackInfo_ = std::make_unique<TVideoFileInfo>(info);
    trackInfoFile_ = file;
    settingsPanel_->StoreAudioTrackChoice(settings_.Encoder);
    TEncoderSettings& e = settings_.Encoder;
    const TAudioTrackChoice shown = trackChoices_.ChoiceFor(file, {e.AudioTrack, e.AllAudioTracks},
                                                            int(AudioTrackItems(info, ctx_.Strings).size()));
    e.AudioTrack = shown.AudioTrack;
    e.AllAudioTracks = shown.AllAudioTracks;
    RefillAudioTrackChoice();
    emit audioTracksShown();
}

void TMainWindow::RefillAudioTrackChoice()
{
    // The selected file's own streams; the choice made stays where it still exists.
    if (!trackInfo_)
        return;
    const QStringList items = AudioTrackItems(*trackInfo_, ctx_.Strings);
    settings_.Encoder.AudioTrack = RestoredAudioTrackIndex(settings_.Encoder.AudioTrack, int(items.size()));
    settingsPanel_->SetAudioTrackItems(items, settings_.Encoder);
}

void TMainWindow::RememberShownTrackChoice()
{
    if (!trackInfo_ || trackInfoFile_.isEmpty())
        return;
    TEncoderSettings e;
    settingsPanel_->StoreAudioTrackChoice(e);
    trackChoices_.Remember(trackInfoFile_, {e.AudioTrack, e.AllAudioTracks});
}

void TMainWindow::SettingsPanelCollapsedChanged(bool collapsed)
{
    // Folded, the column is a narrow strip and the list takes the rest;
    // unfolded, it comes back at the width it had.
    const QList<int> sizes = spMain_->sizes();
    if (sizes.size() != 2)
        return;
    const int total = sizes[0] + sizes[1];
    if (collapsed) {
        settingsPanelWidth_ = sizes[1];
        spMain_->setSizes({total - settingsPanel_->minimumWidth(), settingsPanel_->minimumWidth()});
    } else {
        const int width = qMax(settingsPanelWidth_, settingsPanel_->minimumWidth());
        spMain_->setSizes({qMax(0, total - width), width});
    }
}

void TMainWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!std::exchange(columnsToFit_, false))
        return;
    // A list the user has not arranged yet shows every column at the size the
    // window opens with; once laid out, the viewport has its width.
    QTimer::singleShot(0, this, [this] { view_->FitColumnsToViewport(fitLayout_); });
}

void TMainWindow::CalcFooterNow()
{
    footer_->SetTexts(varnello::CalcFooter(*model_, ctx_.Strings));
    view_->FitColumnsToCounts(footer_->Texts(), footer_->fontMetrics());
}

void TMainWindow::ScrollToLastRow()
{
    if (scrollDue_)
        return;
    scrollDue_ = true;
    QTimer::singleShot(0, this, [this] {
        scrollDue_ = false;
        view_->scrollToBottom();
    });
}

void TMainWindow::ShowAnalysisProgress(int done, int total)
{
    analysisDone_ = done;
    analysisTotal_ = total;
    if (ctx_.Batch.Running())
        return;
    const QString text = AnalysisProgressText(ctx_.Strings, done, total);
    status_->setText(text.isEmpty() ? ctx_.Strings.Main.Ready : text);
}

void TMainWindow::DisableAll()
{
    toolbar_->setEnabled(false);
    view_->setEnabled(false);
    settingsPanel_->setEnabled(false);
    metadataPanel_->setEnabled(false);
    for (QAction* a : actions_->all())
        a->setEnabled(false);
}

void TMainWindow::EnableAll()
{
    toolbar_->setEnabled(true);
    view_->setEnabled(true);
    settingsPanel_->setEnabled(true);
    metadataPanel_->setEnabled(true);
    for (QAction* a : actions_->all())
        a->setEnabled(true);
    actions_->actEsc->setEnabled(settings_.EscExit);
    InitControls();
}

void TMainWindow::ShowSwitchErrors()
{
    if (!switchErrors_.isEmpty())
        warnings_.ShowWarningBox(
            switchErrors_.join(QString()) + SwitchErrorsEndLine(ctx_.AppParams.RunParams.bAutoConvert), QString());
}

namespace {

// Turns down every modal window, the innermost first (a file dialog, a
// question, a dialog over a dialog); true when there was one. Each exec()
// returns as after Cancel once control is back in its event loop. A window
// that refuses to go is hidden, which ends its exec() all the same.
bool RejectModalWindows()
{
    bool any = false;
    // The bound guards against a window that keeps coming back.
    for (int i = 0; i < 64; ++i) {
        const QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        any = true;
        if (auto* dialog = qobject_cast<QDialog*>(modal.data()))
            dialog->reject();
        else
            modal->close();
        if (modal && modal->isVisible())
            modal->hide();
    }
    return any;
}

} // namespace

void TMainWindow::EndSession()
{
    if (closeFinished_)
        return;
    // An open dialog would hold the close back until someone answered it.
    // The close comes once the dialogs' exec() calls have returned (the code
    // after each sees a Cancel and does no more), not from inside them.
    if (RejectModalWindows()) {
        QTimer::singleShot(0, this, &TMainWindow::EndSession);
        return;
    }
    if (BatchRunning()) {
        // The batch's end closes the window (saving as usual) once the abort is through.
        closeRequested_ = true;
        actAbort();
        return;
    }
    close();
}

void TMainWindow::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::LanguageChange && !updating_)
        SetLang();
    // Another style: the closed profile box takes its entry's new colours.
    if ((e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange) && profileDelegate_)
        profileDelegate_->ColourClosedBox(settingsPanel_->ProfileList());
}

void TMainWindow::closeEvent(QCloseEvent* e)
{
    // During a batch the close is not refused, but carried out only when the
    // batch has finished, and then without saving anything.
    if (BatchRunning()) {
        endAfterBatch_ = true;
        e->ignore();
        return;
    }
    closing_ = true;
    StopAdding();
    // A folder search still runs: the window closes once it has ended.
    if (searchCancel_) {
        e->ignore();
        return;
    }
    // Analyses still queued are given up; running ones end (their tools are
    // stopped) before the settings are saved.
    model_->StopAnalysis();
    // A preview still plays: stop the player first and close again shortly.
    if (ctx_.Process.CurrentChild.ProcessId != 0) {
        ClosePreview(ctx_);
        e->ignore();
        QTimer::singleShot(200, this, &QWidget::close);
        return;
    }
    SyncFromControls();
    SaveAtClose(settings_, ctx_.AppParams, windows_->ActiveStyleName(), windows_->ProgressSettings());
    windows_->CloseAll();
    tray_->hide();
    closeFinished_ = true;
    e->accept();
}

} // namespace varnello::ui
