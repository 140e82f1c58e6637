// The secondary windows of the program, created together after the main
// window and reached through the main window's ISecondaryWindows hooks, so
// the main window knows none of them. The windows exist for the whole run,
// hidden until used, as the language and style switches expect. The visual
// styles live here too: the options dialog switches them and every window
// follows through the application's palette.
#pragma once

#include "services/visualstyles.h"
#include "ui/mainwindow/windows.h"
#include "ui/style/stylepalette.h"

#include <QObject>

#include <memory>

namespace varnello {

struct TAppContext;
struct TMainSettings;
class TFormAbout;
class TFormCmdLine;
class TFormErrors;
class TFormListFileEdit;
class TFormOptions;
class TFormProgress;
class TFormToolsInfo;
class TFormCheckUpdate;
class TFormFileInfo;
class TLangIniList;
class TVarnelloDialog;

namespace ui {
class TMainWindow;
}

class TSecondaryWindows : public QObject, public ui::ISecondaryWindows {
    Q_OBJECT
public:
    // Creates the windows (owned by main) and applies the style the settings
    // file named.
    TSecondaryWindows(TAppContext& context, ui::TMainWindow& main, TMainSettings& settings,
                      const TLangIniList& languages);
    ~TSecondaryWindows() override;

    TFormProgress* Progress() const { return progress_; }
    TFormErrors* Errors() const { return errors_; }
    TFormCmdLine* CmdLine() const { return cmdLine_; }
    TFormOptions* Options() const { return options_; }
    TFormListFileEdit* DirList() const { return dirList_; }
    TFormAbout* About() const { return about_; }
    TFormToolsInfo* ToolsInfo() const { return toolsInfo_; }
    TFormCheckUpdate* CheckUpdateWindow() const { return update_; }
    TFormFileInfo* FileInfo() const { return fileInfo_; }
    TVisualStyles& Styles() { return *styles_; }
    // Every window, for the language and style switches and stay-on-top.
    QList<TVarnelloDialog*> Windows() const;

    // ISecondaryWindows
    void BatchStarted(TBatchRun& batch, std::function<void()> abort) override;
    void BatchEnded(bool hideProgress) override;
    bool ShowErrorLog(const TErrorLog& log, const QString& caption, bool modal) override;
    const TProgressSettings* ProgressSettings() override;
    std::optional<QString> ActiveStyleName() override;
    void ShowProgressWindow() override;
    void ToggleErrorLog() override;
    void ToggleCommandLine() override;
    void ShowToolsInfo() override;
    void ShowOptions() override;
    void EditOutputDirList() override;
    void ToggleAbout() override;
    void CheckUpdate() override;
    void ToggleFileInfo(int row) override;
    void StayOnTopChanged(bool onTop) override;
    void HideWithMainWindow() override;
    void ShowWithMainWindow() override;
    void CloseAll() override;

private:
    QString CmdLineText();
    void RefreshFileInfo();
    void SetStyle(const QString& name);

    TAppContext& ctx_;
    ui::TMainWindow& main_;
    TMainSettings& settings_;
    std::unique_ptr<TQtStyleEngine> engine_;
    std::unique_ptr<TVisualStyles> styles_;
    TFormProgress* progress_;
    TFormErrors* errors_;
    TFormCmdLine* cmdLine_;
    TFormOptions* options_;
    TFormListFileEdit* dirList_;
    TFormAbout* about_;
    TFormToolsInfo* toolsInfo_;
    TFormCheckUpdate* update_;
    TFormFileInfo* fileInfo_;
    QList<TVarnelloDialog*> hiddenWithMain_; // shown again with the main window
};

} // namespace varnello
