// The program with its window: start-up in the program's order, the window
// shown, an -AUTOCONVERT batch run inside it, and the end of the program.
// The program entry runs one session; a test starts as many as it likes,
// each on its own program folder.
#pragma once

#include "appcore/appcontext.h"
#include "appcore/terminationsignals.h"
#include "lang/langinilist.h"
#include "settings/settingsfile.h"

#include <QLocale>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

namespace varnello::ui {

class TMainWindow;
class ISecondaryWindows;

struct TWindowOptions {
    QStringList Args;         // the command line without the program's name
    QString ProgramDirectory; // empty: the directory of the running program
    QLocale::Language SystemLanguage = QLocale::English;
};

class TWindowSession {
public:
    TWindowSession();
    ~TWindowSession();

    // Settings, language, profiles, controls, last session, settings file,
    // command line; then the window is shown.
    void Start(const TWindowOptions& options, ISecondaryWindows* windows = nullptr);
    // After Start: the batch the command line asked for (-AUTOCONVERT). When
    // the batch ended the program (-AUTOCLOSE, the after-conversion choice, a
    // close during the batch), the exit status.
    std::optional<int> RunCommandLineBatch();

    TAppContext& Context() { return *ctx_; }
    TMainSettings& Settings() { return settings_; }
    TMainWindow& Window() { return *window_; }
    const TLangIniList& Languages() const { return languages_; }

private:
    std::unique_ptr<TAppContext> ctx_;
    TLangIniList languages_;
    TMainSettings settings_;
    std::unique_ptr<TMainWindow> window_;
};

// The window's session ends (TMainWindow::EndSession) on SIGINT, SIGTERM or
// SIGHUP, at the desktop's session end and on a quit that did not pass the
// window's close.
void EndSessionOnRequest(TTerminationSignals& termination, TMainWindow& window);

// The whole program with a window; returns the exit status. Needs the
// QApplication to exist.
int RunWithWindow(const TWindowOptions& options);

} // namespace varnello::ui
