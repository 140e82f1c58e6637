// The secondary windows (ui/dialogs) behind the main window's hooks: the
// progress window shows a batch, the error window its errors; the commands
// that open the windows are bound to the main window's actions by name.
#pragma once

#include "appcore/appcontext.h"
#include "settings/settingsfile.h"
#include "ui/mainwindow/windows.h"

#include <functional>
#include <memory>

namespace varnello {
class TLangIniList;
class TSecondaryWindows;
} // namespace varnello

namespace varnello::ui {

class TMainWindow;

class TDialogWindows : public ISecondaryWindows {
public:
    // styleHooks: the style list and switch of the Options window.
    TDialogWindows(TMainWindow& window, TAppContext& ctx, TMainSettings& settings, const TLangIniList& languages,
                   std::function<QStringList()> styleNames, std::function<void(const QString&)> setStyle);
    ~TDialogWindows() override;

    IProgressView* ProgressView() override;
    IErrorWindow* ErrorWindow() override;
    void EditOutputDirList() override;
    void CloseAll() override;
    void StayOnTopChanged(bool onTop) override;
    TSecondaryWindows& Windows() { return *windows_; }

private:
    TMainWindow& window_;
    TAppContext& ctx_;
    TMainSettings& settings_;
    std::unique_ptr<TSecondaryWindows> windows_;
};

} // namespace varnello::ui
