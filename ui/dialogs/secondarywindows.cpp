/*
 * Creates the program's secondary dialogs, all parented to the main window, and answers the main
 * window's hooks by passing each request on to the right dialog. The constructor builds the style
 * engine and styles first, because the options window's hooks reach them. It then creates the
 * dialogs and connects main-window signals, so the command-line text and the file information
 * follow the selected row. The toggle methods hide a window that is shown, or fill it and show it.
 * HideWithMainWindow records which windows it hid, so ShowWithMainWindow brings back only those.
 */
#include "ui/dialogs/secondarywindows.h"

#include "appcore/appcontext.h"
#include "convert/batch.h"
#include "convert/script.h"
#include "core/identity.h"
#include "filelist/fileinforeport.h"
#include "lang/langinilist.h"
#include "media/toolrun.h"
#include "services/toolsreport.h"
#include "settings/listfile.h"
#include "ui/dialogs/about/formabout.h"
#include "ui/dialogs/cmdline/formcmdline.h"
#include "ui/dialogs/dirlist/formlistfileedit.h"
#include "ui/dialogs/errors/formerrors.h"
#include "ui/dialogs/fileinfo/formfileinfo.h"
#include "ui/dialogs/options/formoptions.h"
#include "ui/dialogs/progress/formprogress.h"
#include "ui/dialogs/toolsinfo/formtoolsinfo.h"
#include "ui/dialogs/update/formcheckupdate.h"
#include "ui/filelist/filelistview.h"
#include "ui/mainwindow/batchscreen.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/panels/settingspanel.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>

namespace varnello {

TSecondaryWindows::TSecondaryWindows(TAppContext& context, ui::TMainWindow& main, TMainSettings& settings,
                                     const TLangIniList& languages)
    : QObject(&main), ctx_(context), main_(main), settings_(settings)
{
    // engine_ is declared before styles_, so it is destroyed after the styles that keep its
    // pointer.
    engine_ = std::make_unique<TQtStyleEngine>(*qApp);
    styles_ = std::make_unique<TVisualStyles>(ctx_.AppParams.StylesDir, engine_.get());

    // The hooks let the options window act on the main window and the styles without knowing
    // either; each one captures this.
    TOptionsHooks hooks;
    hooks.ListAppearanceChanged = [this] { main_.ApplyListAppearance(); };
    hooks.LanguageChanged = [this] { main_.SetLang(); };
    hooks.StyleNames = [this] { return styles_->StyleNames(); };
    hooks.SetStyle = [this](const QString& name) { SetStyle(name); };

    // Created in the order of the program's start-up.
    options_ = new TFormOptions(ctx_, settings_.List, languages, hooks, &main_);
    progress_ = new TFormProgress(ctx_, &main_);
    fileInfo_ = new TFormFileInfo(ctx_, &main_);
    errors_ = new TFormErrors(ctx_, &main_);
    // The window gets a function rather than text, so each call builds the text for whichever row
    // is selected at that moment.
    cmdLine_ = new TFormCmdLine(
        ctx_, [this] { return CmdLineText(); }, &main_);
    about_ = new TFormAbout(ctx_, &main_);
    // The tools report is likewise built on demand, with a fixed label width and the process
    // context current at the time of the call.
    toolsInfo_ = new TFormToolsInfo(
        ctx_,
        [this] { return BuildToolsReport(ctx_.AppParams, kToolsInfoLabelWidth, ProgramToolsContext(ctx_.Process)); },
        &main_);
    update_ = new TFormCheckUpdate(ctx_, &main_);
    dirList_ = new TFormListFileEdit(ctx_, &main_);

    // Emptying the log in the errors window also empties the main window's error log.
    connect(errors_, &TFormErrors::LogCleared, this, [this] { main_.ErrorLog().ClearErrorLog(); });
    // The command line follows the selected row and the encoder controls.
    connect(&main_.View(), &ui::TFileListView::SelectionChangedRows, cmdLine_, &TFormCmdLine::Refresh);
    connect(&main_.SettingsPanel(), &ui::TSettingsPanel::RulesInputChanged, cmdLine_, &TFormCmdLine::Refresh);
    // The selected file's streams arrive after the selection, and the track
    // chosen among them decides the stream mapped.
    connect(&main_, &ui::TMainWindow::audioTracksShown, cmdLine_, &TFormCmdLine::Refresh);
    connect(main_.SettingsPanel().AudioTrackList(), &QComboBox::currentIndexChanged, cmdLine_, &TFormCmdLine::Refresh);
    // The file information follows the selected row while it is shown.
    connect(&main_.View(), &ui::TFileListView::SelectionChangedRows, this, [this] {
        // A hidden window is not refreshed here; ToggleFileInfo refreshes it when it is shown.
        if (fileInfo_->isVisible())
            RefreshFileInfo();
    });

    // A name of older versions for the same look ("Windows") is taken as
    // the name the list gives it, so the options window finds it.
    if (!ctx_.AppParams.StyleName.isEmpty() && styles_->SetStyle(ctx_.AppParams.StyleName))
        ctx_.AppParams.StyleName = styles_->FActiveStyle.Name;
}

TSecondaryWindows::~TSecondaryWindows() = default;

// StayOnTopChanged and CloseAll go through this list.
QList<TVarnelloDialog*> TSecondaryWindows::Windows() const
{
    return {options_, progress_, fileInfo_, errors_, cmdLine_, about_, toolsInfo_, update_, dirList_};
}

void TSecondaryWindows::SetStyle(const QString& name)
{
    // The palette reaches every window; each re-applies its own colours.
    styles_->SetStyle(name);
}

QString TSecondaryWindows::CmdLineText()
{
    const TFileListModel& model = main_.Model();
    const int row = main_.View().SelectedRow();
    const TMainSettings& s = main_.Settings();
    // With no valid row, a null row is passed, so the text is built from the encoder settings
    // alone.
    if (!model.IsValidRowIndex(row))
        return CmdLineDisplayText(ctx_, s.Encoder, nullptr, MediaFileAnalyzer(ctx_));
    const TListRowInfo info = RowInfoFromModel(model, row);
    return CmdLineDisplayText(ctx_, s.Encoder, &info, MediaFileAnalyzer(ctx_));
}

void TSecondaryWindows::BatchStarted(TBatchRun& batch, std::function<void()> abort)
{
    // The progress window keeps abort and calls it from its Abort button, or when it is closed
    // during the batch.
    progress_->Follow(batch, std::move(abort));
}

void TSecondaryWindows::BatchEnded(bool hideProgress)
{
    progress_->BatchEnded(hideProgress);
}

bool TSecondaryWindows::ShowErrorLog(const TErrorLog& log, const QString& caption, bool modal)
{
    errors_->SetErrorWindowCaption(caption);
    errors_->ShowErrorWindow(log, modal);
    // Always true, because the log is always shown.
    return true;
}

const TProgressSettings* TSecondaryWindows::ProgressSettings()
{
    // The pointer stays valid while the progress window exists, which is as long as the main
    // window that owns it.
    return &progress_->Settings();
}

std::optional<QString> TSecondaryWindows::ActiveStyleName()
{
    // Always holds a value, even when the active style has an empty name.
    return styles_->FActiveStyle.Name;
}

void TSecondaryWindows::ShowProgressWindow()
{
    progress_->ShowCentered();
}

void TSecondaryWindows::ToggleErrorLog()
{
    if (errors_->isVisible()) {
        errors_->hide();
        return;
    }
    // Always the log as it is now: a later batch may have emptied it.
    errors_->ShowLog(main_.ErrorLog());
    errors_->ShowCentered();
}

void TSecondaryWindows::ToggleCommandLine()
{
    cmdLine_->actShowCmdLineExecute();
}

void TSecondaryWindows::ShowToolsInfo()
{
    toolsInfo_->actToolsInfoExecute();
}

void TSecondaryWindows::ShowOptions()
{
    options_->ShowCentered();
}

void TSecondaryWindows::EditOutputDirList()
{
    // The box is looked up by object name; if it is not found, the current text is empty.
    auto* box = main_.findChild<QComboBox*>(QStringLiteral("cbOutDir"));
    const QString current = box ? box->currentText() : QString();
    // The folder dialog starts at the box's text only when that text names an existing folder;
    // otherwise it keeps its previous start.
    if (QFileInfo(current).isDir())
        dirList_->FolderDialogStart = current;
    TListFileRecs& list = ctx_.AppParams.ArrListOutputDirectories;
    // A false result from EditList leaves the box, the panel and the controls untouched.
    if (!dirList_->EditList(list, current))
        return;
    // The box offers the new list (its text stays); then the enable rules.
    main_.Settings();
    // The settings get the new list first, and the panel then reloads from those settings.
    LoadComboList(settings_.Output.cbOutDir, list);
    main_.SettingsPanel().LoadFrom(settings_);
    main_.InitControls();
}

void TSecondaryWindows::ToggleAbout()
{
    // The same key closes the window again.
    if (about_->isVisible()) {
        about_->hide();
        return;
    }
    about_->SetStyleColors();
    about_->ShowCentered();
}

void TSecondaryWindows::CheckUpdate()
{
    update_->actCheckUpdateExecute();
}

void TSecondaryWindows::ToggleFileInfo(int)
{
    if (fileInfo_->isVisible()) {
        fileInfo_->hide();
        return;
    }
    TFileListModel& model = main_.Model();
    // With rows but no selection (for example, three rows and nothing selected), row 0 is selected
    // so the window has a file to show.
    if (model.RowCount() > 0 && main_.View().SelectedRows().isEmpty())
        main_.View().selectRow(0);
    // The selectRow above ran while the window was hidden, so the selection handler skipped the
    // refresh; the refresh therefore happens here, after showing.
    fileInfo_->ShowCentered();
    RefreshFileInfo();
}

void TSecondaryWindows::RefreshFileInfo()
{
    const TFileListModel& model = main_.Model();
    const int row = main_.View().SelectedRow();
    if (!model.IsValidRowIndex(row))
        return;
    // Without the ffmpeg executable, only a warning appears, and the window keeps what it showed
    // before.
    if (!QFileInfo::exists(GetFFmpegExe(ctx_.AppParams))) {
        ui::TWarningBox warnings(&main_);
        warnings.ShowWarningBox(ToolsMissingText(ctx_.Strings), kProductName);
        return;
    }
    fileInfo_->ShowFile(RowInfoFromModel(model, row).FullFileName);
}

void TSecondaryWindows::StayOnTopChanged(bool)
{
    // Each open window goes above the main window again.
    for (TVarnelloDialog* w : Windows())
        if (w->isVisible())
            w->raise();
}

void TSecondaryWindows::HideWithMainWindow()
{
    // A second call without ShowWithMainWindow in between finds these windows already hidden, so
    // it leaves the list empty.
    hiddenWithMain_.clear();
    for (TVarnelloDialog* w : std::initializer_list<TVarnelloDialog*>{options_, progress_, about_}) {
        if (w->isVisible()) {
            hiddenWithMain_.append(w);
            w->hide();
        }
    }
}

void TSecondaryWindows::ShowWithMainWindow()
{
    for (TVarnelloDialog* w : std::as_const(hiddenWithMain_))
        w->show();
    // Emptied after showing, so a later ShowWithMainWindow shows nothing until the next
    // HideWithMainWindow.
    hiddenWithMain_.clear();
}

void TSecondaryWindows::CloseAll()
{
    // Hidden rather than destroyed, so each window can be shown again later in the run.
    for (TVarnelloDialog* w : Windows())
        w->hide();
}

} // namespace varnello
