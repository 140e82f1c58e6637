#include "ui/mainwindow/windowsession.h"

#include "appcore/startup.h"
#include "ui/dialogs/secondarywindows.h"
#include "ui/mainwindow/icons.h"
#include "ui/mainwindow/mainwindow.h"

#include <QApplication>
#include <QScreen>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace varnello::ui {

namespace {

int gSignalPipe[2] = {-1, -1};
struct sigaction gOldTerm {};
struct sigaction gOldHup {};

extern "C" void OnTerminationSignal(int signalNumber)
{
    const int saved = errno;
    const char byte = char(signalNumber);
    [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

TTerminationSignals::TTerminationSignals(QObject* parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gSignalPipe) != 0)
        return;
    notifier_ = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        while (::read(gSignalPipe[0], &byte, 1) == 1)
            emit Received(int(byte));
    });
    struct sigaction sa {};
    sa.sa_handler = OnTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, &gOldTerm);
    ::sigaction(SIGHUP, &sa, &gOldHup);
    // A signal ignored when the program started (nohup) stays ignored.
    if (gOldTerm.sa_handler == SIG_IGN)
        ::sigaction(SIGTERM, &gOldTerm, nullptr);
    if (gOldHup.sa_handler == SIG_IGN)
        ::sigaction(SIGHUP, &gOldHup, nullptr);
}

TTerminationSignals::~TTerminationSignals()
{
    if (!notifier_)
        return;
    ::sigaction(SIGTERM, &gOldTerm, nullptr);
    ::sigaction(SIGHUP, &gOldHup, nullptr);
    delete notifier_;
    ::close(gSignalPipe[0]);
    ::close(gSignalPipe[1]);
    gSignalPipe[0] = gSignalPipe[1] = -1;
}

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
    // A switch whose value cannot be used: said on standard error and in a
    // box, and nothing is converted; -AUTOCLOSE then ends with status 2.
    if (const QStringList& errors = window_->SwitchErrors(); !errors.isEmpty()) {
        for (const QString& line : errors)
            std::fputs(line.toUtf8().constData(), stderr);
        std::fputs(SwitchErrorsEndLine().toUtf8().constData(), stderr);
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

int RunWithWindow(const TWindowOptions& options)
{
    // Before anything is loaded, so that no kill finds the default action.
    TTerminationSignals termination;
    TWindowSession session;
    session.Start(options);
    TSecondaryWindows windows(session.Context(), session.Window(), session.Settings(), session.Languages());
    session.Window().SetSecondaryWindows(&windows);
    TMainWindow& window = session.Window();
    QObject::connect(&termination, &TTerminationSignals::Received, &window, [&window] { window.EndSession(); });
    // The desktop's session end, and a quit that did not pass the window's close.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.EndSession(); });
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &window, [&window] { window.EndSession(); });
    if (const std::optional<int> status = session.RunCommandLineBatch())
        return *status;
    const int status = QApplication::exec();
    return window.ExitStatus().value_or(status);
}

} // namespace varnello::ui
