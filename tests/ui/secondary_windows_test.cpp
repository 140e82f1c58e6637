// The secondary windows inside the real program: opened by the main window's
// commands and keys, following its selection, its batch and a language switch.
#include "filelist/columns.h"
#include "ui/dialogs/about/formabout.h"
#include "ui/dialogs/cmdline/formcmdline.h"
#include "ui/dialogs/errors/formerrors.h"
#include "ui/dialogs/options/formoptions.h"
#include "ui/dialogs/progress/formprogress.h"
#include "ui/dialogs/secondarywindows.h"
#include "ui/dialogs/toolsinfo/formtoolsinfo.h"
#include "ui/filelist/filelistview.h"
#include "ui/mainwindow/actions.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/windowsession.h"
#include "uitestkit.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenuBar>

namespace {

using namespace varnello;
using namespace varnello::ui;
using uikit::Child;

class SecondaryWindows : public ::testing::Test {
protected:
    testenv::TempDir tmp;
    QString prog = tmp.mkdir("prog");
    std::unique_ptr<TWindowSession> session;
    std::unique_ptr<TSecondaryWindows> windows;

    TMainWindow& Start(const QStringList& args = {})
    {
        // The program folder carries the shipped languages and styles.
        for (const char* folder : {"lang", "styles"}) {
            const QDir source(QStringLiteral(VARNELLO_SOURCE_DIR "/") + folder);
            tmp.mkdir(QStringLiteral("prog/") + folder);
            for (const QString& name : source.entryList({"*.ini"}, QDir::Files))
                QFile::copy(source.filePath(name), tmp.file(QStringLiteral("prog/") + folder + "/" + name));
        }
        session = std::make_unique<TWindowSession>();
        session->Start({args, prog, QLocale::English});
        windows = std::make_unique<TSecondaryWindows>(session->Context(), session->Window(), session->Settings(),
                                                      session->Languages());
        session->Window().SetSecondaryWindows(windows.get());
        return session->Window();
    }
    void TearDown() override
    {
        if (session)
            session->Window().SetSecondaryWindows(nullptr);
        windows.reset();
        session.reset();
    }
    QAction* Action(const char* name) { return session->Window().Actions()[name]; }
    QString Media(const QString& name, const QString& key) const
    {
        const QString dst = tmp.file(name);
        QFile::copy(testenv::SharedMedia(key), dst);
        return dst;
    }
};

TEST_F(SecondaryWindows, CommandsAndKeysOpenThem)
{
    Start();
    const struct {
        const char* action;
        const char* key;
        QWidget* window;
    } commands[] = {
        {"actShowCmdLine", "F2", windows->CmdLine()},           {"actShowProgressWindow", "F8", windows->Progress()},
        {"actShowHideFormErrors", "F11", windows->Errors()},    {"actShowOptions", "F12", windows->Options()},
        {"actToolsInfo", "Shift+Ctrl+I", windows->ToolsInfo()}, {"actAbout", "Shift+Ctrl+F1", windows->About()},
    };
    for (const auto& c : commands) {
        EXPECT_EQ(Action(c.action)->shortcut(), QKeySequence(c.key)) << c.action;
        Action(c.action)->trigger();
        EXPECT_TRUE(c.window->isVisible()) << c.action;
        EXPECT_EQ(c.window->parentWidget(), &session->Window()) << c.action;
    }
    // No row: the placeholders of the command-line display.
    EXPECT_TRUE(windows->CmdLine()->Text().contains("<input_file>"));
    EXPECT_TRUE(windows->ToolsInfo()->Text().startsWith("FFmpeg"));

    // The toggles close again; closing the main window closes the rest.
    for (const char* toggle : {"actShowCmdLine", "actShowHideFormErrors", "actAbout"})
        Action(toggle)->trigger();
    EXPECT_FALSE(windows->CmdLine()->isVisible());
    EXPECT_FALSE(windows->Errors()->isVisible());
    EXPECT_FALSE(windows->About()->isVisible());
    session->Window().close();
    for (const auto& c : commands)
        EXPECT_FALSE(c.window->isVisible()) << c.action;
}

TEST_F(SecondaryWindows, CommandLineFollowsTheSelection)
{
    const QString a = Media("a.avi", "avi_mp3");
    const QString b = Media("b.avi", "avi_mp3");
    TMainWindow& w = Start({a, b});
    ASSERT_EQ(w.Model().RowCount(), 2);
    w.View().selectRow(0);
    Action("actShowCmdLine")->trigger();
    EXPECT_TRUE(windows->CmdLine()->Text().contains(a)) << qPrintable(windows->CmdLine()->Text());
    w.View().selectRow(1);
    EXPECT_TRUE(windows->CmdLine()->Text().contains(b)) << qPrintable(windows->CmdLine()->Text());
    EXPECT_TRUE(windows->CmdLine()->Text().contains("output_file.mp3"));
}

TEST_F(SecondaryWindows, BatchShowsProgressAndErrorsAndTheSettingsAreSaved)
{
    const QString broken = Media("broken.avi", "text_avi");
    const QString good = Media("good.avi", "avi_mp3");
    TMainWindow& w = Start({broken, good});
    const TBatchResult r = w.actConvertExecute();
    EXPECT_EQ(r.Failed, 1);
    EXPECT_TRUE(windows->Errors()->isVisible());
    EXPECT_EQ(windows->Errors()->windowTitle(), "Errors (1)");
    EXPECT_TRUE(windows->Errors()->LogText().contains("broken.avi\" is probably damaged!"));
    EXPECT_EQ(windows->Progress()->ProgressPosition(), 100);
    EXPECT_FALSE(windows->Progress()->isVisible()); // "Close after conversion"

    // The progress window's keys and the style go into the settings file.
    windows->Progress()->Settings().CloseAfterConversion = false;
    const QString ini = session->Context().AppParams.IniName;
    w.close();
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("[PROGRESS]")) << text.constData();
    EXPECT_TRUE(text.contains("CloseAfterConversion=0"));
    EXPECT_TRUE(text.contains("StyleName=Windows"));
}

TEST_F(SecondaryWindows, LanguageAndStyleSwitchReachTheMainWindow)
{
    TMainWindow& w = Start();
    Action("actShowOptions")->trigger();
    Action("actShowProgressWindow")->trigger();
    auto* language = Child<QComboBox>(windows->Options(), "cbLanguage");
    const int german = language->findText("Deutsch");
    ASSERT_GE(german, 0);
    const QString convertBefore = Action("actConvert")->text();
    const QString fileMenuBefore = w.menuBar()->actions().first()->text();
    language->setCurrentIndex(german);
    emit language->activated(german);
    EXPECT_NE(Action("actConvert")->text(), convertBefore);
    EXPECT_EQ(Action("actConvert")->text(), session->Context().Strings.Main.actConvert);
    EXPECT_NE(w.menuBar()->actions().first()->text(), fileMenuBefore);
    EXPECT_EQ(windows->Progress()->windowTitle(), "Konvertierung");

    // A dark style colours every window through the application's palette.
    auto* styles = Child<QComboBox>(windows->Options(), "cbVisualStyles");
    const int carbon = styles->findText("Carbon");
    ASSERT_GE(carbon, 0) << "styles: " << styles->count();
    styles->setCurrentIndex(carbon);
    emit styles->activated(carbon);
    EXPECT_EQ(session->Context().AppParams.StyleName, "Carbon");
    EXPECT_EQ(windows->ActiveStyleName(), "Carbon");
    EXPECT_LT(windows->Progress()->palette().color(QPalette::Window).lightness(), 100);
    EXPECT_LT(w.palette().color(QPalette::Window).lightness(), 100);
    windows->Styles().SetStyle("Windows");
}

} // namespace
