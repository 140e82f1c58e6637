// The main window reaches its secondary windows through its own actions,
// bound by name, each with its key.
#include "lang/langinilist.h"
#include "services/errorlog.h"
#include "ui/dialogs/about/formabout.h"
#include "ui/dialogs/cmdline/formcmdline.h"
#include "ui/dialogs/errors/formerrors.h"
#include "ui/dialogs/options/formoptions.h"
#include "ui/dialogs/progress/formprogress.h"
#include "ui/dialogs/secondarywindows.h"
#include "ui/dialogs/toolsinfo/formtoolsinfo.h"
#include "uitestkit.h"

#include <QAction>
#include <QMainWindow>

namespace {

using namespace varnello;

using SecondaryWindows = uikit::UiFixture;

TEST_F(SecondaryWindows, ActionsOfTheMainWindowOpenThem)
{
    QMainWindow main;
    TErrorLog log;
    TListAppearance list;
    TLangIniList languages;
    TSecondaryWindows windows(
        {ctx, &main, log, list, languages, {}, [] { return QString("cmd"); }, [] { return QString("report"); }});

    // A key the main window chose itself stays.
    auto* options = new QAction(&main);
    options->setObjectName("actShowOptions");
    options->setShortcut(QKeySequence("Ctrl+Alt+O"));
    QList<QAction*> actions{options};
    for (const char* name :
         {"actShowCmdLine", "actShowProgressWindow", "actShowHideFormErrors", "actToolsInfo", "actAbout"}) {
        auto* a = new QAction(&main);
        a->setObjectName(name);
        actions << a;
    }
    EXPECT_EQ(windows.BindActions(&main), 6);
    EXPECT_EQ(options->shortcut(), QKeySequence("Ctrl+Alt+O"));
    const std::pair<const char*, const char*> keys[] = {{"actShowCmdLine", "F2"},
                                                        {"actShowProgressWindow", "F8"},
                                                        {"actShowHideFormErrors", "F11"},
                                                        {"actToolsInfo", "Shift+Ctrl+I"},
                                                        {"actAbout", "Shift+Ctrl+F1"}};
    for (const auto& [name, key] : keys)
        EXPECT_EQ(main.findChild<QAction*>(name)->shortcut(), QKeySequence(key)) << name;

    // Each command shows its window; the toggles hide it again.
    const std::pair<const char*, QWidget*> targets[] = {
        {"actShowOptions", windows.Options()},         {"actShowCmdLine", windows.CmdLine()},
        {"actShowProgressWindow", windows.Progress()}, {"actShowHideFormErrors", windows.Errors()},
        {"actToolsInfo", windows.ToolsInfo()},         {"actAbout", windows.About()}};
    for (const auto& [name, window] : targets) {
        main.findChild<QAction*>(name)->trigger();
        EXPECT_TRUE(window->isVisible()) << name;
        EXPECT_EQ(window->parentWidget(), &main) << name;
    }
    EXPECT_EQ(windows.CmdLine()->Text(), "cmd");
    EXPECT_EQ(windows.ToolsInfo()->Text(), "report");
    for (const char* toggle : {"actShowCmdLine", "actShowHideFormErrors", "actAbout"})
        main.findChild<QAction*>(toggle)->trigger();
    EXPECT_FALSE(windows.CmdLine()->isVisible());
    EXPECT_FALSE(windows.Errors()->isVisible());
    EXPECT_FALSE(windows.About()->isVisible());

    windows.CloseAllSecondaryForms();
    for (const auto& [name, window] : targets)
        EXPECT_FALSE(window->isVisible()) << name;
}

} // namespace
