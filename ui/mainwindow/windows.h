// The secondary windows as the main window reaches them: progress, error log,
// command line, file information, tools information, options, output
// directory list, update check and about. The main window calls these hooks
// from its commands; the windows themselves fill them in. The defaults do
// nothing, so the main window works (and is tested) without them.
#pragma once

#include "convert/batchrun.h"
#include "settings/settingsfile.h"

#include <functional>
#include <optional>

namespace varnello::ui {

class ISecondaryWindows {
public:
    virtual ~ISecondaryWindows() = default;

    // A batch runs: the progress window follows it, and its Abort calls
    // abort. BatchEnded when it has finished: hideProgress, the window goes
    // (as it does when its "Close after conversion" box is ticked).
    virtual void BatchStarted(TBatchRun& /*batch*/, std::function<void()> /*abort*/) {}
    virtual void BatchEnded(bool /*hideProgress*/) {}
    // Shows the error log in its window (modal: until it is closed); false
    // when there is no such window.
    virtual bool ShowErrorLog(const TErrorLog& /*log*/, const QString& /*caption*/, bool /*modal*/) { return false; }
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
