// The secondary windows of the program, created together and reached
// through one object, so the main window needs a single line to get them
// all: it builds a TSecondaryWindows and binds its own actions to them by
// the actions' object names (BindActions). The windows exist for the whole
// run, hidden until used, as the language and style switches expect.
#pragma once

#include "settings/listfile.h"
#include "ui/dialogs/options/formoptions.h"

#include <QKeySequence>
#include <QObject>

#include <functional>
#include <span>

class QAction;

namespace varnello {

class TErrorLog;
class TFormAbout;
class TFormCmdLine;
class TFormErrors;
class TFormListFileEdit;
class TFormProgress;
class TFormToolsInfo;
class TLangIniList;
class TVarnelloDialog;

struct TSecondaryWindowsDeps {
    TAppContext& Context;
    QWidget* MainWindow = nullptr; // owner: the windows centre on it and stay above it
    TErrorLog& ErrorLog;
    TListAppearance& ListAppearance;
    const TLangIniList& Languages;
    TOptionsHooks OptionsHooks;
    // The command-line display's text for the current selection and settings.
    std::function<QString()> CmdLineText;
    // The tools report (label width 18).
    std::function<QString()> ToolsReport;
};

// A main-window command a secondary window answers, with its key.
struct TWindowCommand {
    const char* ActionName;
    QKeySequence Shortcut;
};
std::span<const TWindowCommand> WindowCommands();

class TSecondaryWindows : public QObject {
    Q_OBJECT
public:
    explicit TSecondaryWindows(const TSecondaryWindowsDeps& deps);
    ~TSecondaryWindows() override;

    TFormProgress* Progress() const { return progress_; }
    TFormErrors* Errors() const { return errors_; }
    TFormCmdLine* CmdLine() const { return cmdLine_; }
    TFormOptions* Options() const { return options_; }
    TFormListFileEdit* DirList() const { return dirList_; }
    TFormAbout* About() const { return about_; }
    TFormToolsInfo* ToolsInfo() const { return toolsInfo_; }
    // Every window, for the language and style switches and stay-on-top.
    QList<TVarnelloDialog*> Windows() const;

    // Connects the main window's actions (found by object name below owner)
    // to the commands; an action without a key gets the command's key.
    // Returns how many actions were bound.
    int BindActions(QObject* owner);

    void actShowProgressWindow();
    void actShowHideFormErrors();
    void actShowCmdLine();
    void actShowOptions();
    void actToolsInfo();
    void actAbout();
    // The editing sequence of the output directory list; true after OK.
    bool EditOutputDirList(TListFileRecs& list, const QString& currentValue);

    // Closes every secondary window (the main window is closing).
    void CloseAllSecondaryForms();

private:
    TSecondaryWindowsDeps deps_;
    TFormProgress* progress_;
    TFormErrors* errors_;
    TFormCmdLine* cmdLine_;
    TFormOptions* options_;
    TFormListFileEdit* dirList_;
    TFormAbout* about_;
    TFormToolsInfo* toolsInfo_;
};

} // namespace varnello
