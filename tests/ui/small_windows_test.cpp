// The error log window's own commands, the command-line window and the about
// window.
#include "lang/appstrings.h"
#include "services/errorlog.h"
#include "ui/dialogs/about/formabout.h"
#include "ui/dialogs/cmdline/formcmdline.h"
#include "ui/dialogs/errors/formerrors.h"
#include "ui/dialogs/toolsinfo/formtoolsinfo.h"
#include "uitestkit.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <utility>

namespace {

using namespace varnello;
using uikit::Child;

using ErrorWindow = uikit::UiFixture;

// Two log entries, so the caption built with count 2 reads "Errors (2)".
TEST_F(ErrorWindow, SaveWritesTheShownLogAndClearEmptiesIt)
{
    TErrorLog log;
    log.AddErrorLogEntry("File no 1 \"/in/a b.avi\" is probably damaged!\nExitCode: 1\nInvalid data", 1);
    log.AddErrorLogEntry("File no 3 \"/in/ä.avi\" is probably damaged!\nExitCode: 69", 2);
    TFormErrors form(ctx);
    form.SetErrorWindowCaption(ErrorWindowCaption(ctx.Strings.Main.Errors, 2));
    // false opens the window without a modal loop, so the call returns with the window visible.
    form.ShowErrorWindow(log, false);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), "Errors (2)");

    const QString file = tmp.file("errors.log");
    ASSERT_TRUE(form.SaveLog(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), log.Text().toUtf8()); // CR LF lines, UTF-8 without BOM
    // A failed save says why (a box in the program; recorded here).
    QStringList said;
    form.SaveFailed = [&said](const QString& message) { said << message; };
    // The parent folder does not exist, so the save fails and the hook gets the path and the
    // system's reason.
    EXPECT_FALSE(form.SaveLog(tmp.file("missing/dir/errors.log")));
    EXPECT_EQ(said, QStringList{"Cannot save \"" + tmp.file("missing/dir/errors.log") + "\": No such file or directory"});

    // A new language keeps the count in the caption.
    LoadLanguage("German.ini");
    // Reapplying the language rebuilds the caption, and it still carries the count of 2.
    form.SetLang();
    EXPECT_EQ(form.windowTitle(), ErrorWindowCaption(ctx.Strings.Main.Errors, 2));
    EXPECT_EQ(Child<QPushButton>(&form, "btnClearLog")->text(), ctx.Strings.Errors.actClearLog);

    // Clearing empties the text, and the caption drops to the plain caption with no count.
    Child<QPushButton>(&form, "btnClearLog")->click();
    EXPECT_TRUE(form.LogText().isEmpty());
    EXPECT_EQ(form.windowTitle(), ctx.Strings.Errors.Caption);

    Child<QPushButton>(&form, "btnClose")->click();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ErrorWindow, ModalShowReturnsWhenClosed)
{
    TErrorLog log;
    log.AddErrorLogEntry("File no 1 \"/in/a.avi\" is probably damaged!\nExitCode: 1", 1);
    TFormErrors form(ctx);
    // An earlier test's QCoreApplication::exit (a batch that ends the program)
    // makes every modal loop return at once until the application's own loop
    // has run again.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    // Runs inside the modal loop that ShowErrorWindow starts below. Without reject() that call
    // would never return.
    QTimer::singleShot(0, &form, [&] {
        EXPECT_TRUE(form.isModal());
        EXPECT_TRUE(form.LogText().contains("ExitCode: 1"));
        form.reject();
    });
    form.ShowErrorWindow(log, true);
    EXPECT_FALSE(form.isVisible());
}

using CmdLineWindow = uikit::UiFixture;

// calls counts the provider's runs. Refresh while hidden runs nothing, showing runs it once and
// Refresh while shown runs it again; hiding adds none, so it ends at 2.
TEST_F(CmdLineWindow, TogglesAndFollowsTheSelectionWhileShown)
{
    QString selected = "\"/usr/bin/ffmpeg\" -y  -i \"/v/a.avi\" -vn";
    int calls = 0;
    TFormCmdLine form(ctx, [&] {
        ++calls;
        return selected;
    });
    EXPECT_EQ(form.windowTitle(), "FFmpeg command-line parameters");

    // Hidden: a new selection does not run the (slow) analysis.
    form.Refresh();
    EXPECT_EQ(calls, 0);

    form.actShowCmdLineExecute();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.Text(), selected);

    selected = "\"/usr/bin/ffmpeg\" -y  -i \"/v/b.avi\" -vn";
    form.Refresh();
    EXPECT_EQ(form.Text(), selected);

    form.actShowCmdLineExecute();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(calls, 2);

    // The light background and dark text hold in a dark application palette too.
    QPalette dark;
    dark.setColor(QPalette::Base, Qt::black);
    dark.setColor(QPalette::Text, Qt::white);
    // The default palette is put back right after reading, so later tests do not inherit the dark
    // one.
    QApplication::setPalette(dark);
    const QPalette p = Child<QPlainTextEdit>(&form, "me")->palette();
    QApplication::setPalette(QPalette());
    EXPECT_EQ(p.color(QPalette::Base), QColor(0xFD, 0xFB, 0xE1));
    EXPECT_EQ(p.color(QPalette::Text), QColor(Qt::black));
}

// Index 0 adds .sh and index 1 adds .bat. An existing extension in any case is kept. A dot in a
// folder name is not an extension, and an empty name stays empty.
TEST(ScriptFileName, TheChosenFilterGivesTheMissingExtension)
{
    struct Case {
        const char* typed;
        int filter;
        const char* expected;
    } cases[] = {
        {"/out/convert", 0, "/out/convert.sh"},
        {"/out/convert", 1, "/out/convert.bat"},
        {"/out/convert.BAT", 0, "/out/convert.BAT"}, // the user's own extension wins
        {"/out/my.dir/convert", 1, "/out/my.dir/convert.bat"},
        {"", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptFileNameWithExtension(c.typed, c.filter), c.expected) << c.typed;
    // A pattern already in the text is written in the given case; a text without one gets the
    // pattern appended in brackets.
    EXPECT_EQ(QtFileFilter("Batch files (*.BAT)", "*.bat"), "Batch files (*.bat)");
    EXPECT_EQ(QtFileFilter("Log file", "*.log"), "Log file (*.log)");
}

// The save dialogs show a filter's text as the language file writes it: the
// pattern a text names is the one the dialog filters on.
TEST(SaveDialogFilters, ShippedTextsAreWhatTheDialogsShow)
{
    // Each shipped language's filter texts must already be in the form the dialogs use, so
    // QtFileFilter returns them unchanged.
    for (const char* file : {"English.ini", "German.ini", "Polish.ini"}) {
        SCOPED_TRACE(file);
        TAppStrings s;
        ASSERT_TRUE(s.LoadFromFile(QStringLiteral(VARNELLO_SOURCE_DIR "/lang/") + file));
        const std::pair<QString, QString> filters[] = {{s.Main.dlgSaveSH_Filter, "*.sh"},
                                                       {s.Main.dlgSaveBAT_Filter, "*.bat"},
                                                       {s.FileInfo.dlgSaveFilter, "*.txt"},
                                                       {s.Errors.dlgSaveLogFilter, "*." + kErrorLogExtension}};
        for (const auto& [text, pattern] : filters)
            EXPECT_EQ(QtFileFilter(text, pattern), text);
    }
}

using ToolsInfoWindow = uikit::UiFixture;

TEST_F(ToolsInfoWindow, EveryOpeningShowsAFreshReport)
{
    int builds = 0;
    TFormToolsInfo form(ctx,
                        [&] { return QString("FFmpeg\r\n        File name: /usr/bin/ffmpeg (%1)\r\n").arg(++builds); });
    EXPECT_EQ(form.windowTitle(), "Tools info");
    form.actToolsInfoExecute();
    EXPECT_TRUE(form.isVisible());
    // CR LF in the report is shown as LF, and the counter proves the provider ran once per
    // opening.
    EXPECT_EQ(form.Text(), "FFmpeg\n        File name: /usr/bin/ffmpeg (1)\n");
    form.hide();
    form.actToolsInfoExecute();
    EXPECT_TRUE(form.Text().contains("(2)"));
    Child<QPushButton>(&form, "btnClose")->click();
    EXPECT_FALSE(form.isVisible());
}

using AboutWindow = uikit::UiFixture;

TEST_F(AboutWindow, LinksOpenThePagesAndTextsFollowTheLanguage)
{
    TFormAbout form(ctx);
    QStringList opened;
    // Records the address instead of opening a browser.
    form.OpenUrl = [&](const QString& url) { opened << url; };
    EXPECT_EQ(form.windowTitle(), "About");
    auto* donation = Child<QLabel>(&form, "lblDonation");
    EXPECT_TRUE(donation->text().contains(">DONATION<"));
    // Emitting the signal acts like a click on the link.
    emit donation->linkActivated(kMakerSite + kDonationPath);
    EXPECT_EQ(opened, QStringList{kMakerSite + kDonationPath});

    LoadLanguage("Polish.ini");
    // Reapplying to all windows must reach this form without a direct SetLang call. The donation
    // text is matched HTML-escaped because the label holds rich text.
    ReapplyLanguageToAllWindows();
    EXPECT_EQ(form.windowTitle(), ctx.Strings.About.Caption);
    EXPECT_TRUE(donation->text().contains(ctx.Strings.About.Donation.toHtmlEscaped()));
}

} // namespace
