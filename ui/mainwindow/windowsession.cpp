#include "ui/mainwindow/windowsession.h"

#include "appcore/startup.h"
#include "services/visualstyles.h"
#include "ui/mainwindow/dialogwindows.h"
#include "ui/mainwindow/icons.h"
#include "ui/style/stylepalette.h"
#include "ui/mainwindow/mainwindow.h"

#include <QApplication>
#include <QScreen>

namespace varnello::ui {

TWindowSession::TWindowSession() : ctx_(std::make_unique<TAppContext>()) {}

TWindowSession::~TWindowSession()
{
    // The secondary windows refer to the main window's objects.
    dialogs_.reset();
    window_.reset();
}

void TWindowSession::Start(const TWindowOptions& options, ISecondaryWindows* windows)
{
    ChooseIconTheme();
    TSettingsLoadContext load;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        load.ScreenWidth = screen->availableGeometry().width();
        load.ScreenHeight = screen->availableGeometry().height();
    }
    PrepareProgram(*ctx_, languages_, settings_, options.ProgramDirectory, options.SystemLanguage, load);

    // The style manager exists before any window (the options window lists its styles).
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        styleEngine_ = std::make_unique<TQtStyleEngine>(*app);
        styles_ = std::make_unique<TVisualStyles>(ctx_->AppParams.StylesDir, styleEngine_.get());
    }
    window_ = std::make_unique<TMainWindow>(*ctx_, settings_);
    if (!windows) {
        dialogs_ = std::make_unique<TDialogWindows>(
            *window_, *ctx_, settings_, languages_,
            [this] { return styles_ ? styles_->StyleNames() : QStringList(); },
            [this](const QString& name) { ApplyStyle(name); });
        windows = dialogs_.get();
    }
    window_->SetSecondaryWindows(windows);
    window_->ApplySettings();
    window_->SetLang();
    window_->InitControls();
    window_->GetProfiles();
    // The visual style the settings name (the desktop's look for "Windows").
    if (styles_ && !ctx_->AppParams.StyleName.isEmpty())
        ApplyStyle(ctx_->AppParams.StyleName);
    window_->ParseCommandLine(options.Args);
    window_->show();
}

void TWindowSession::ApplyStyle(const QString& name)
{
    if (!styles_ || !styles_->SetStyle(name))
        return;
    ctx_->AppParams.StyleName = name;
    window_->SetActiveStyleName(name);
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
    if (const std::optional<int> status = session.RunCommandLineBatch())
        return *status;
    return QApplication::exec();
}

} // namespace varnello::ui
