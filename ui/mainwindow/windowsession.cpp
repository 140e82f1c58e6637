#include "ui/mainwindow/windowsession.h"

#include "appcore/startup.h"
#include "ui/dialogs/secondarywindows.h"
#include "ui/mainwindow/icons.h"
#include "ui/mainwindow/mainwindow.h"

#include <QApplication>
#include <QScreen>

namespace varnello::ui {

TWindowSession::TWindowSession() : ctx_(std::make_unique<TAppContext>()) {}

TWindowSession::~TWindowSession() = default;

void TWindowSession::Start(const TWindowOptions& options, ISecondaryWindows* windows)
{
    ChooseIconTheme();
    TSettingsLoadContext load;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        load.ScreenWidth = screen->availableGeometry().width();
        load.ScreenHeight = screen->availableGeometry().height();
    }
    PrepareProgram(*ctx_, languages_, settings_, options.ProgramDirectory, options.SystemLanguage, load);

    window_ = std::make_unique<TMainWindow>(*ctx_, settings_);
    window_->SetSecondaryWindows(windows);
    window_->ApplySettings();
    window_->SetLang();
    window_->InitControls();
    window_->GetProfiles();
    window_->ParseCommandLine(options.Args);
    window_->show();
}

std::optional<int> TWindowSession::RunCommandLineBatch()
{
    if (!ctx_->AppParams.RunParams.bAutoConvert)
        return std::nullopt;
    const TBatchResult result = window_->actConvertExecute();
    if (window_->EndAfterBatch() || window_->CloseFinished())
        return BatchExitStatus(result);
    return std::nullopt;
}

int RunWithWindow(const TWindowOptions& options)
{
    TWindowSession session;
    session.Start(options);
    TSecondaryWindows windows(session.Context(), session.Window(), session.Settings(), session.Languages());
    session.Window().SetSecondaryWindows(&windows);
    if (const std::optional<int> status = session.RunCommandLineBatch())
        return *status;
    return QApplication::exec();
}

} // namespace varnello::ui
