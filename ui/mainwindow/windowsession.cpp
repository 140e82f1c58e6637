#include "ui/mainwindow/windowsession.h"

#include "appcore/startup.h"
#include "ui/dialogs/common/varnellodialog.h"
#include "ui/dialogs/secondarywindows.h"
#include "ui/mainwindow/icons.h"
#include "ui/mainwindow/mainwindow.h"

#include <QApplication>
#include <QScreen>
#include <QSessionManager>
#include <QTimer>

#include <cstdio>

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
    LoadQtTranslations(ctx_->Strings.LanguageName);

    window_ = std::make_unique<TMainWindow>(*ctx_, settings_);
    window_->SetSecondaryWindows(windows);
    window_->ApplySettings();
    window_->SetLang();
    window_->InitControls();
    window_->GetProfiles();
    window_->ParseCommandLine(options.Args);
    window_->show();
    KeepOnScreen(window_.get());
}

std::optional<int> TWindowSession::RunCommandLineBatch()
{
    // A switch whose value cannot be used: said on standard error and in a
    // box, and nothing is converted; -AUTOCLOSE then ends with status 2.
    if (const QStringList& errors = window_->SwitchErrors(); !errors.isEmpty()) {
        for (const QString& line : errors)
            std::fputs(line.toUtf8().constData(), stderr);
        std::fputs(SwitchErrorsEndLine(ctx_->AppParams.RunParams.bAutoConvert).toUtf8().constData(), stderr);
        std::fflush(stderr);
        if (ctx_->AppParams.RunParams.bAutoConvert && ctx_->AppParams.RunParams.bAutoClose)
            return kExitNotDone;
        QTimer::singleShot(0, window_.get(), [w = window_.get()] { w->ShowSwitchErrors(); });
        return std::nullopt;
    }
    if (!ctx_->AppParams.RunParams.bAutoConvert)
        return std::nullopt;
    // The batch runs on the event loop; a batch that ends the program gives
    // the program its exit status (ExitStatus).
    window_->StartCommandLineBatch();
    return std::nullopt;
}

void EndSessionOnRequest(TTerminationSignals& termination, TMainWindow& window)
{
    QObject::connect(&termination, &TTerminationSignals::Received, &window, [&window] { window.EndSession(); });
    // The desktop's session end, and a quit that did not pass the window's close.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.EndSession(); });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &window, [&window] { window.EndSession(); });
}

int RunWithWindow(const TWindowOptions& options)
{
    // Before anything is loaded, so that no Ctrl+C or kill finds the default action.
    TTerminationSignals termination;
    TWindowSession session;
    session.Start(options);
    TSecondaryWindows windows(session.Context(), session.Window(), session.Settings(), session.Languages());
    session.Window().SetSecondaryWindows(&windows);
    TMainWindow& window = session.Window();
    EndSessionOnRequest(termination, window);
    if (const std::optional<int> status = session.RunCommandLineBatch())
        return *status;
    const int status = QApplication::exec();
    return window.ExitStatus().value_or(status);
}

} // namespace varnello::ui
