#include "ui/dialogs/secondarywindows.h"

#include "appcore/appcontext.h"
#include "ui/dialogs/about/formabout.h"
#include "ui/dialogs/cmdline/formcmdline.h"
#include "ui/dialogs/dirlist/formlistfileedit.h"
#include "ui/dialogs/errors/formerrors.h"
#include "ui/dialogs/progress/formprogress.h"
#include "ui/dialogs/toolsinfo/formtoolsinfo.h"

#include <QAction>
#include <QFileInfo>

namespace varnello {

std::span<const TWindowCommand> WindowCommands()
{
    static const TWindowCommand commands[] = {
        {"actShowCmdLine", QKeySequence(Qt::Key_F2)},
        {"actShowProgressWindow", QKeySequence(Qt::Key_F8)},
        {"actShowHideFormErrors", QKeySequence(Qt::Key_F11)},
        {"actShowOptions", QKeySequence(Qt::Key_F12)},
        {"actToolsInfo", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_I)},
        {"actAbout", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F1)},
    };
    return commands;
}

TSecondaryWindows::TSecondaryWindows(const TSecondaryWindowsDeps& deps) : QObject(deps.MainWindow), deps_(deps)
{
    // Created in the order of the program's start-up.
    TAppContext& ctx = deps_.Context;
    QWidget* owner = deps_.MainWindow;
    options_ = new TFormOptions(ctx, deps_.ListAppearance, deps_.Languages, deps_.OptionsHooks, owner);
    progress_ = new TFormProgress(ctx, owner);
    errors_ = new TFormErrors(ctx, deps_.ErrorLog, owner);
    cmdLine_ = new TFormCmdLine(ctx, deps_.CmdLineText, owner);
    about_ = new TFormAbout(ctx, owner);
    toolsInfo_ = new TFormToolsInfo(ctx, deps_.ToolsReport, owner);
    dirList_ = new TFormListFileEdit(ctx, owner);
}

TSecondaryWindows::~TSecondaryWindows()
{
    // Without an owner the windows are ours to free.
    if (!deps_.MainWindow)
        for (TVarnelloDialog* w : Windows())
            delete w;
}

QList<TVarnelloDialog*> TSecondaryWindows::Windows() const
{
    return {options_, progress_, errors_, cmdLine_, about_, toolsInfo_, dirList_};
}

int TSecondaryWindows::BindActions(QObject* owner)
{
    const std::pair<const char*, void (TSecondaryWindows::*)()> handlers[] = {
        {"actShowCmdLine", &TSecondaryWindows::actShowCmdLine},
        {"actShowProgressWindow", &TSecondaryWindows::actShowProgressWindow},
        {"actShowHideFormErrors", &TSecondaryWindows::actShowHideFormErrors},
        {"actShowOptions", &TSecondaryWindows::actShowOptions},
        {"actToolsInfo", &TSecondaryWindows::actToolsInfo},
        {"actAbout", &TSecondaryWindows::actAbout},
    };
    int bound = 0;
    for (const auto& [name, handler] : handlers) {
        auto* action = owner->findChild<QAction*>(QString::fromLatin1(name));
        if (!action)
            continue;
        if (action->shortcut().isEmpty())
            for (const TWindowCommand& c : WindowCommands())
                if (qstrcmp(c.ActionName, name) == 0)
                    action->setShortcut(c.Shortcut);
        connect(action, &QAction::triggered, this, handler);
        ++bound;
    }
    return bound;
}

void TSecondaryWindows::actShowProgressWindow()
{
    progress_->ShowCentered();
}

void TSecondaryWindows::actShowHideFormErrors()
{
    if (errors_->isVisible())
        errors_->hide();
    else
        errors_->ShowCentered();
}

void TSecondaryWindows::actShowCmdLine()
{
    cmdLine_->actShowCmdLineExecute();
}

void TSecondaryWindows::actShowOptions()
{
    options_->ShowCentered();
}

void TSecondaryWindows::actToolsInfo()
{
    toolsInfo_->actToolsInfoExecute();
}

void TSecondaryWindows::actAbout()
{
    // The same key closes the window again.
    if (about_->isVisible()) {
        about_->hide();
        return;
    }
    about_->SetStyleColors();
    about_->ShowCentered();
}

bool TSecondaryWindows::EditOutputDirList(TListFileRecs& list, const QString& currentValue)
{
    if (QFileInfo(currentValue).isDir())
        dirList_->FolderDialogStart = currentValue;
    return dirList_->EditList(list, currentValue);
}

void TSecondaryWindows::CloseAllSecondaryForms()
{
    for (TVarnelloDialog* w : {static_cast<TVarnelloDialog*>(cmdLine_), static_cast<TVarnelloDialog*>(about_),
                               static_cast<TVarnelloDialog*>(errors_), static_cast<TVarnelloDialog*>(options_),
                               static_cast<TVarnelloDialog*>(progress_), static_cast<TVarnelloDialog*>(toolsInfo_)})
        w->hide();
}

} // namespace varnello
