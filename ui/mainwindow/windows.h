// The secondary windows as the main window reaches them: progress, error log,
// command line, file information, tools information, options, output
// directory list, update check and about. The main window calls these hooks
// from its commands; the windows themselves fill them in. The defaults do
// nothing, so the main window works (and is tested) without them.
#pragma once

#include "convert/batch.h"
#include "settings/settingsfile.h"

#include <functional>
#include <optional>

namespace varnello::ui {

class ISecondaryWindows {
public:
    virtual ~ISecondaryWindows() = default;

    // The progress window's view of a batch; null: the main window's own
    // title and status bar are all the progress shown.
    virtual IProgressView* ProgressView() { return nullptr; }
    // The error log window; null: a warning box with the log's text.
    virtual IErrorWindow* ErrorWindow() { return nullptr; }
    // A batch runs with this monitor; Abort in the progress window calls
    // abort. BatchEnded when it is gone.
    virtual void BatchStarted(TEncoderMonitor& /*monitor*/, std::function<void()> /*abort*/) {}
    virtual void BatchEnded() {}
    // The colour the progress window's status line is drawn in.
    virtual void ProgressStatusColor(TColor /*color*/) {}
    // What the settings file saves of the windows: the progress window's
    // keys and the active style; null / nullopt: not written.
    virtual const TProgressSettings* ProgressSettings() { return nullptr; }
    virtual std::optional<QString> ActiveStyleName() { return std::nullopt; }

    virtual void ShowProgressWindow() {}
    virtual void ToggleErrorLog() {}
    virtual void ToggleCommandLine() {}
    virtual void ToggleFileInfo(int /*row*/) {}
    virtual void ShowToolsInfo() {}
    virtual void ShowOptions() {}
    virtual void EditOutputDirList() {}
    virtual void CheckUpdate() {}
    virtual void ToggleAbout() {}
    // Stay-on-top changed: the open windows go above the main window again.
    virtual void StayOnTopChanged(bool /*onTop*/) {}
    // The main window goes to the tray: the options, progress and about
    // windows go with it, and come back when it is shown again.
    virtual void HideWithMainWindow() {}
    virtual void ShowWithMainWindow() {}
    // The main window closes (CloseAllSecondaryForms).
    virtual void CloseAll() {}
    // The string table changed.
    virtual void LanguageChanged() {}
};

} // namespace varnello::ui
