/*
 * Adapts the secondary windows to the main window's interface. The constructor gathers the main
 * window's callbacks, the Options window's hooks and a tools-report builder into one dependency
 * set. It then creates the secondary windows from that set and binds their commands to the main
 * window's actions. The other methods forward to those windows, or refresh the main window after
 * an edit.
 */
#include "ui/mainwindow/dialogwindows.h"

#include "media/toolrun.h"
#include "services/toolsreport.h"
#include "settings/listfile.h"
#include "ui/dialogs/common/varnellodialog.h"
#include "ui/dialogs/errors/formerrors.h"
#include "ui/dialogs/progress/formprogress.h"
#include "ui/dialogs/secondarywindows.h"
#include "ui/mainwindow/mainwindow.h"

namespace varnello::ui {

TDialogWindows::TDialogWindows(TMainWindow& window, TAppContext& ctx, TMainSettings& settings,
                               const TLangIniList& languages, std::function<QStringList()> styleNames,
                               std::function<void(const QString&)> setStyle)
    : window_(window), ctx_(ctx), settings_(settings)
{
    TOptionsHooks hooks;
    hooks.StyleNames = std::move(styleNames);
    hooks.SetStyle = std::move(setStyle);
    // These hooks call back into the main window, so a list appearance or language change made in
    // the Options window takes effect there at once.
    hooks.ListAppearanceChanged = [this] { window_.ListAppearanceChanged(); };
    hooks.LanguageChanged = [this] { window_.SetLang(); };
    TSecondaryWindowsDeps deps{ctx,
                               &window,
                               window.ErrorLog(),
                               settings.List,
                               languages,
                               hooks,
                               [this] { return window_.CmdLineText(); },
                               [this] {
                                   // The report is built when it is requested, so it uses the
                                   // process handle and parameters of that moment.
                                   TToolsReportContext tools;
                                   tools.Run = ConsoleToolReader(ctx_.Process);
                                   return BuildToolsReport(ctx_.AppParams, kToolsInfoLabelWidth, tools);
                               }};
    windows_ = std::make_unique<TSecondaryWindows>(deps);
    // The binding needs the windows to exist, so it follows their creation.
    windows_->BindActions(&window);
}

TDialogWindows::~TDialogWindows() = default;

IProgressView* TDialogWindows::ProgressView()
{
    return windows_->Progress();
}

IErrorWindow* TDialogWindows::ErrorWindow()
{
    return windows_->Errors();
}

void TDialogWindows::EditOutputDirList()
{
    TAppParams& ap = ctx_.AppParams;
    // The editor returns false when nothing changed. Then neither the combo nor the main window is
    // touched.
    if (!windows_->EditOutputDirList(ap.ArrListOutputDirectories, window_.Settings().Output.cbOutDir.Text))
        return;
    // The output-folder combo in the settings is refilled from the edited list before the window
    // hears of the change.
    LoadComboList(settings_.Output.cbOutDir, ap.ArrListOutputDirectories);
    window_.SettingsChanged();
}

void TDialogWindows::StayOnTopChanged(bool /*onTop*/)
{
    // Normal and back to stay-on-top, so that each window comes above the
    // main window again.
    for (TVarnelloDialog* w : windows_->Windows()) {
        // Visibility is read first because changing a widget's window flags hides it. The windows
        // that were shown are shown again below.
        const bool visible = w->isVisible();
        w->setWindowFlag(Qt::WindowStaysOnTopHint, false);
        // Clearing the hint and then setting it makes each window apply it again and stack above
        // the main window. The onTop argument is ignored, and the hint always ends up set.
        w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        if (visible)
            w->show();
    }
}

void TDialogWindows::CloseAll()
{
    windows_->CloseAllSecondaryForms();
}

} // namespace varnello::ui
