// The secondary windows inside the real program: opened by the main window's
// commands and keys, following its selection, its batch and a language switch.
#include "filelist/columns.h"
#include "ui/dialogs/about/formabout.h"
#include "ui/dialogs/cmdline/formcmdline.h"
#include "ui/dialogs/common/mnemonics.h"
#include "ui/dialogs/errors/formerrors.h"
#include "ui/dialogs/fileinfo/formfileinfo.h"
#include "ui/dialogs/options/formoptions.h"
#include "ui/dialogs/progress/formprogress.h"
#include "ui/dialogs/secondarywindows.h"
#include "ui/dialogs/toolsinfo/formtoolsinfo.h"
#include "ui/filelist/filelistview.h"
#include "ui/mainwindow/actions.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/windowsession.h"
#include "ui/panels/metadatapanel.h"
#include "ui/panels/settingspanel.h"
#include "uitestkit.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <string>

namespace {

using namespace varnello;
using namespace varnello::ui;
using uikit::Child;

// Tests the program's secondary windows inside a full window session rather than on their own. The
// fixture builds a temporary program folder holding the shipped language and style files and
// starts a session on it. It then creates the secondary windows from the session's context, main
// window, settings and languages, and hands them to the main window. Tests drive them through the
// main window's actions, keys, selection, batches and option combo boxes, then check visibility,
// texts, palettes and the settings file written on close. Teardown detaches the windows from the
// main window before destroying them and the session, in that order.
class SecondaryWindows : public ::testing::Test {
protected:
    testenv::TempDir tmp;
    // Members initialise in declaration order, so tmp already exists when this mkdir runs; moving
    // prog above tmp would call mkdir on an unconstructed directory.
    QString prog = tmp.mkdir("prog");
    std::unique_ptr<TWindowSession> session;
    std::unique_ptr<TSecondaryWindows> windows;

    // Copies the shipped files before the session starts, so the session finds its languages and
    // styles in prog. Each call replaces any earlier session and windows, which Restart relies on.
    TMainWindow& Start(const QStringList& args = {})
    {
        // The program folder carries the shipped languages and styles.
        for (const char* folder : {"lang", "styles"}) {
            // VARNELLO_SOURCE_DIR is joined to "/" as adjacent string literals at compile time;
            // the folder name is appended at run time.
            const QDir source(QStringLiteral(VARNELLO_SOURCE_DIR "/") + folder);
            tmp.mkdir(QStringLiteral("prog/") + folder);
            for (const QString& name : source.entryList({"*.ini"}, QDir::Files))
                QFile::copy(source.filePath(name), tmp.file(QStringLiteral("prog/") + folder + "/" + name));
        }
        session = std::make_unique<TWindowSession>();
        session->Start({args, prog, QLocale::English});
        windows = std::make_unique<TSecondaryWindows>(session->Context(), session->Window(), session->Settings(),
                                                      session->Languages());
        // Attached only after the windows exist, so every action a test triggers can reach them.
        session->Window().SetSecondaryWindows(windows.get());
        return session->Window();
    }
    // Detaching first means the main window keeps no pointer to the windows while they are
    // destroyed; the windows go before the session they were built from.
    void TearDown() override
    {
        // Null when a test failed before calling Start.
        if (session)
            session->Window().SetSecondaryWindows(nullptr);
        windows.reset();
        session.reset();
    }
    TMainActions& Actions() { return session->Window().Actions(); }
    // The language chosen the way a person does it, in the options window.
    void ChooseLanguage(const QString& nativeName)
    {
        // When no options window is there yet, the show-options command brings it up so its
        // language box can be looked up.
        if (!windows->Options())
            Actions().actShowOptions->trigger();
        auto* language = Child<QComboBox>(windows->Options(), "cbLanguage");
        ASSERT_NE(language, nullptr);
        // findText matches the whole native name; -1 means the language file was not copied into
        // prog, and the assert stops the test.
        const int index = language->findText(nativeName);
        ASSERT_GE(index, 0) << nativeName.toStdString();
        language->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice,
        // so the signal is raised by hand to reach the program's handler.
        emit language->activated(index);
        QCoreApplication::processEvents();
    }
    // The program ends (saving its settings) and starts again on the same folder.
    TMainWindow& Restart()
    {
        // Same order as TearDown. close() must return true, or the test is flagged; the new Start
        // then reads back the settings file left in prog.
        session->Window().SetSecondaryWindows(nullptr);
        windows.reset();
        EXPECT_TRUE(session->Window().close());
        session.reset();
        return Start();
    }
    // The copy's result is not checked; a missing sample surfaces later as a wrong row count.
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
    const TMainActions& acts = Actions();
    // The window pointers are read once here, before any command runs, and are used after each
    // trigger.
    const struct {
        QAction* action;
        const char* key;
        QWidget* window;
    } commands[] = {
        {acts.actShowCmdLine, "F2", windows->CmdLine()},
        {acts.actShowProgressWindow, "F8", windows->Progress()},
        {acts.actShowHideFormErrors, "F11", windows->Errors()},
        {acts.actShowOptions, "F12", windows->Options()},
        {acts.actToolsInfo, "Shift+Ctrl+I", windows->ToolsInfo()},
        {acts.actAbout, "Shift+Ctrl+F1", windows->About()},
    };
    for (const auto& c : commands) {
        const std::string name = c.action->objectName().toStdString();
        EXPECT_EQ(c.action->shortcut(), QKeySequence(c.key)) << name;
        c.action->trigger();
        EXPECT_TRUE(c.window->isVisible()) << name;
        // Every secondary window is expected to be a child of the main window, so it goes with it.
        EXPECT_EQ(c.window->parentWidget(), &session->Window()) << name;
    }
    // No row: the placeholders of the command-line display.
    EXPECT_TRUE(windows->CmdLine()->Text().contains("<input_file>"));
    // With no row, the tools report still starts with the encoder's section.
    EXPECT_TRUE(windows->ToolsInfo()->Text().startsWith("FFmpeg"));

    // The toggles close again; closing the main window closes the rest.
    for (QAction* toggle : {acts.actShowCmdLine, acts.actShowHideFormErrors, acts.actAbout})
        toggle->trigger();
    // Only the three toggled windows are checked here; the other three stay open until the main
    // window closes.
    EXPECT_FALSE(windows->CmdLine()->isVisible());
    EXPECT_FALSE(windows->Errors()->isVisible());
    EXPECT_FALSE(windows->About()->isVisible());
    // The loop below checks all six windows, the ones left open included.
    session->Window().close();
    for (const auto& c : commands)
        EXPECT_FALSE(c.window->isVisible()) << c.action->objectName().toStdString();
}

TEST_F(SecondaryWindows, CommandLineFollowsTheSelection)
{
    const QString a = Media("a.avi", "avi_mp3");
    const QString b = Media("b.avi", "avi_mp3");
    TMainWindow& w = Start({a, b});
    ASSERT_EQ(w.Model().RowCount(), 2);
    w.View().selectRow(0);
    Actions().actShowCmdLine->trigger();
    // The command-line window reads the current row; selecting row 1 updates it with no new
    // trigger.
    EXPECT_TRUE(windows->CmdLine()->Text().contains(a)) << qPrintable(windows->CmdLine()->Text());
    w.View().selectRow(1);
    EXPECT_TRUE(windows->CmdLine()->Text().contains(b)) << qPrintable(windows->CmdLine()->Text());
    // The output is not named after the input, only the placeholder output_file.mp3 with the
    // target extension.
    EXPECT_TRUE(windows->CmdLine()->Text().contains("output_file.mp3"));
}

// The second stream chosen for a file is still chosen, and mapped on F2's
// line, after a file with a single stream was selected in between.
TEST_F(SecondaryWindows, TrackChoiceStaysWithItsFile)
{
    const QString two = Media("two.avi", "mp4_two_audio");
    const QString one = Media("one.avi", "avi_mp3");
    TMainWindow& w = Start({two, one});
    ASSERT_EQ(w.Model().RowCount(), 2);
    auto* tracks = w.SettingsPanel().AudioTrackList();
    // The spy exists before the row changes, so a synchronous emission is counted; otherwise it
    // waits up to 20 s. It returns false when the tracks never appear.
    const auto select = [&](int row) {
        QSignalSpy shown(&w, &TMainWindow::audioTracksShown);
        w.View().selectRow(row);
        return shown.count() > 0 || shown.wait(20000);
    };
    Actions().actShowCmdLine->trigger();
    ASSERT_TRUE(select(0));
    // Entry 2 of the two-stream file is expected to map as absolute stream 0:2 on the command
    // line.
    ASSERT_EQ(tracks->count(), 4);
    tracks->setCurrentIndex(2);
    EXPECT_TRUE(windows->CmdLine()->Text().contains("'-map' '0:2'")) << qPrintable(windows->CmdLine()->Text());
    ASSERT_TRUE(select(1));
    EXPECT_EQ(tracks->count(), 3);
    // The one-stream file starts on entry 0, mapped by audio index as 0:a:0, not with the other
    // file's choice.
    EXPECT_EQ(tracks->currentIndex(), 0);
    EXPECT_TRUE(windows->CmdLine()->Text().contains("'-map' '0:a:0'")) << qPrintable(windows->CmdLine()->Text());
    // Back on row 0, entry 2 and its 0:2 mapping come back, so the choice is kept per file.
    ASSERT_TRUE(select(0));
    EXPECT_EQ(tracks->currentIndex(), 2);
    EXPECT_EQ(tracks->currentText(), tracks->itemText(2));
    EXPECT_TRUE(windows->CmdLine()->Text().contains("'-map' '0:2'")) << qPrintable(windows->CmdLine()->Text());
}

TEST_F(SecondaryWindows, BatchShowsProgressAndErrorsAndTheSettingsAreSaved)
{
    const QString broken = Media("broken.avi", "text_avi");
    const QString good = Media("good.avi", "avi_mp3");
    TMainWindow& w = Start({broken, good});
    // Runs the checked rows of the main window's list and returns only after the batch ends.
    const TBatchResult r = uikit::ConvertAndWait(w);
    EXPECT_EQ(r.Failed, 1);
    EXPECT_TRUE(windows->Errors()->isVisible());
    EXPECT_EQ(windows->Errors()->windowTitle(), "Errors (1)");
    EXPECT_TRUE(windows->Errors()->LogText().contains("broken.avi\" is probably damaged!"));
    EXPECT_EQ(windows->Progress()->ProgressPosition(), 100);
    EXPECT_FALSE(windows->Progress()->isVisible()); // "Close after conversion"
    // The batch's summary, in the error colour since a file failed.
    auto* status = Child<QLabel>(windows->Progress(), "lblStatusValue");
    EXPECT_TRUE(status->text().startsWith("1 converted, 1 failed, in ")) << qPrintable(status->text());
    EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(226, 53, 29));
    // The entry shows from its first character.
    auto* memo = Child<QPlainTextEdit>(windows->Errors(), "me");
    // A long entry must not open scrolled to its end.
    EXPECT_EQ(memo->horizontalScrollBar()->value(), 0);

    // A clean batch after it: F11 shows the log as it is now, empty.
    Actions().actShowHideFormErrors->trigger();
    ASSERT_FALSE(windows->Errors()->isVisible());
    // Unchecking the broken file leaves a batch with no failures.
    w.Model().SetChecked(0, false);
    EXPECT_EQ(uikit::ConvertAndWait(w).Failed, 0);
    Actions().actShowHideFormErrors->trigger();
    EXPECT_TRUE(windows->Errors()->isVisible());
    // After the clean batch the log is empty and the caption falls back to the plain one from the
    // strings, with no count.
    EXPECT_EQ(windows->Errors()->LogText(), "");
    EXPECT_EQ(windows->Errors()->windowTitle(), session->Context().Strings.Errors.Caption);
    Actions().actShowHideFormErrors->trigger();

    // The progress window's keys and the style go into the settings file.
    windows->Progress()->Settings().CloseAfterConversion = false;
    const QString ini = session->Context().AppParams.IniName;
    w.close();
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("[PROGRESS]")) << text.constData();
    EXPECT_TRUE(text.contains("CloseAfterConversion=0"));
    EXPECT_TRUE(text.contains("StyleName=System")); // the native look, by its name on Linux
}

// A new batch starts on an empty progress window: nothing of the last
// batch's file, time, size, bitrate or speed is left while it begins.
TEST_F(SecondaryWindows, ProgressWindowStartsEachBatchEmpty)
{
    const QString first = Media("first.avi", "avi_mp3");
    const QString second = Media("second.avi", "avi_mp3");
    TMainWindow& w = Start({first, second});
    // Only the first file runs, and the window stays open so its labels keep that batch's values
    // afterwards.
    w.Model().SetChecked(1, false);
    windows->Progress()->Settings().CloseAfterConversion = false;
    ASSERT_EQ(uikit::ConvertAndWait(w).Converted, 1);
    const auto value = [this](const char* name) { return Child<QLabel>(windows->Progress(), name)->text(); };
    ASSERT_EQ(value("lblInputFileValue"), first);
    ASSERT_FALSE(value("lblTimeValue").isEmpty());

    w.Model().SetChecked(0, false);
    w.Model().SetChecked(1, true);
    // The loop quits on batchFinished; the checks below run between the start of the batch and
    // loop.exec, while the second file has only just begun.
    QEventLoop loop;
    QObject::connect(&w, &TMainWindow::batchFinished, &loop, &QEventLoop::quit);
    w.actConvertExecute();
    ASSERT_TRUE(w.BatchRunning());
    EXPECT_TRUE(windows->Progress()->isVisible());
    for (const char* name : {"lblInputFileValue", "lblOutputFileValue", "lblStatusValue"})
        EXPECT_FALSE(value(name).contains("first")) << name << ": " << qPrintable(value(name));
    for (const char* name : {"lblTimeValue", "lblSizeValue", "lblBitrateValue", "lblSpeedValue"})
        EXPECT_EQ(value(name), "") << name;
    loop.exec();
    EXPECT_EQ(value("lblInputFileValue"), second);
}

TEST_F(SecondaryWindows, LanguageAndStyleSwitchReachTheMainWindow)
{
    TMainWindow& w = Start();
    Actions().actShowOptions->trigger();
    Actions().actShowProgressWindow->trigger();
    auto* language = Child<QComboBox>(windows->Options(), "cbLanguage");
    const int german = language->findText("Deutsch");
    ASSERT_GE(german, 0);
    // Both texts are taken before the switch to show that they change, not merely that they are
    // German.
    const QString convertBefore = Actions().actConvert->text();
    const QString fileMenuBefore = w.menuBar()->actions().first()->text();
    language->setCurrentIndex(german);
    emit language->activated(german);
    EXPECT_NE(Actions().actConvert->text(), convertBefore);
    EXPECT_EQ(Actions().actConvert->text(), session->Context().Strings.Main.actConvert);
    EXPECT_NE(w.menuBar()->actions().first()->text(), fileMenuBefore);
    EXPECT_EQ(windows->Progress()->windowTitle(), "Konvertierung");
    // Texts already shown follow too, and the options re-fit their longer texts.
    EXPECT_EQ(Child<QLabel>(&w, "lblStatus")->text(), "Bereit");
    // Lets the re-layout after the switch run before widths are read.
    QCoreApplication::processEvents();
    for (QLabel* label : windows->Options()->findChildren<QLabel*>()) {
        if (label->isVisibleTo(windows->Options()) && !label->text().isEmpty()) {
            // A visible label narrower than its minimum size hint would cut its text.
            EXPECT_GE(label->width(), label->minimumSizeHint().width()) << label->text().toStdString();
        }
    }

    // A dark style colours every window through the application's palette.
    auto* styles = Child<QComboBox>(windows->Options(), "cbVisualStyles");
    const int carbon = styles->findText("Carbon");
    ASSERT_GE(carbon, 0) << "styles: " << styles->count();
    styles->setCurrentIndex(carbon);
    emit styles->activated(carbon);
    // Choosing from the combo box updates both the stored style name and the active one.
    EXPECT_EQ(session->Context().AppParams.StyleName, "Carbon");
    EXPECT_EQ(windows->ActiveStyleName(), "Carbon");
    // QColor lightness runs 0 to 255; below 100 is a dark window background, and 128 splits dark
    // from light list backgrounds.
    EXPECT_LT(windows->Progress()->palette().color(QPalette::Window).lightness(), 100);
    EXPECT_LT(w.palette().color(QPalette::Window).lightness(), 100);
    EXPECT_LT(w.View().palette().color(QPalette::Base).lightness(), 128);
    // Back to a light look: the file list follows at once.
    windows->Styles().SetStyle("Windows");
    QCoreApplication::processEvents();
    EXPECT_GT(w.View().palette().color(QPalette::Base).lightness(), 128);
    EXPECT_GT(w.View().viewport()->palette().color(QPalette::Base).lightness(), 128);
}

// The tray's show/hide takes the options, progress and about windows along.
TEST_F(SecondaryWindows, TrayHidesAndRestoresTheWindowsWithTheMainWindow)
{
    TMainWindow& w = Start();
    // With a tray reported as available, the show/hide command hides the main window and its
    // companions.
    w.SetTrayAvailable([] { return true; });
    w.show();
    Actions().actShowOptions->trigger();
    Actions().actAbout->trigger();
    ASSERT_TRUE(windows->Options()->isVisible());
    Actions().actShowHideMainWindow->trigger();
    // Options and about were open before hiding; progress was never opened.
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(windows->Options()->isVisible());
    EXPECT_FALSE(windows->About()->isVisible());
    EXPECT_FALSE(windows->Progress()->isVisible());
    Actions().actShowHideMainWindow->trigger();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(windows->Options()->isVisible());
    EXPECT_TRUE(windows->About()->isVisible());
    EXPECT_FALSE(windows->Progress()->isVisible()); // it was not open
}

// F2, F10 and F11 close their window again while it has the focus.
TEST_F(SecondaryWindows, KeysToggleTheirWindowFromInsideIt)
{
    const QString a = Media("a.avi", "avi_mp3");
    TMainWindow& w = Start({a});
    w.show();
    const TMainActions& acts = Actions();
    const struct {
        QAction* action;
        Qt::Key key;
        QWidget* window;
    } toggles[] = {
        {acts.actShowCmdLine, Qt::Key_F2, windows->CmdLine()},
        {acts.actShowHideFileInfo, Qt::Key_F10, windows->FileInfo()},
        {acts.actShowHideFormErrors, Qt::Key_F11, windows->Errors()},
    };
    for (const auto& t : toggles) {
        const std::string name = t.action->objectName().toStdString();
        t.action->trigger();
        ASSERT_TRUE(t.window->isVisible()) << name;
        // The key goes to the secondary window with it active, so the toggle must work while focus
        // is outside the main window.
        QApplication::setActiveWindow(t.window);
        QTest::keyClick(t.window, t.key);
        EXPECT_FALSE(t.window->isVisible()) << name;
    }
}

} // namespace

namespace {

TEST_F(SecondaryWindows, FileInformationFollowsTheRowAndSavesTheReport)
{
    const QString a = Media("a.avi", "avi_mp3");
    const QString b = tmp.file("b.avi");
    // b.avi holds one mpeg4 video and two audio streams, MP3 then AC3, cut to the shortest input,
    // giving the stream box two entries with different codecs.
    ASSERT_TRUE(testenv::MakeMedia(b, {"-f",       "lavfi",      "-i",     "testsrc=duration=2:size=160x120:rate=10",
                                       "-f",       "lavfi",      "-i",     "sine=frequency=440:duration=2",
                                       "-f",       "lavfi",      "-i",     "sine=frequency=880:duration=2",
                                       "-map",     "0:v",        "-map",   "1:a",
                                       "-map",     "2:a",        "-c:v",   "mpeg4",
                                       "-c:a:0",   "libmp3lame", "-c:a:1", "ac3",
                                       "-shortest"}));
    TMainWindow& w = Start({a, b});
    ASSERT_EQ(w.Model().RowCount(), 2);
    w.View().clearSelection();
    // Nothing selected, so the window is expected to fall back to the first row.
    Actions().actShowHideFileInfo->trigger(); // F10; no selection: the first row
    TFormFileInfo* form = windows->FileInfo();
    ASSERT_TRUE(form->isVisible());
    EXPECT_EQ(Actions().actShowHideFileInfo->shortcut(), QKeySequence("F10"));
    EXPECT_EQ(form->FileName(), a);
    // The name label holds rich text, so the bare name is found between tag brackets.
    EXPECT_TRUE(Child<QLabel>(form, "lblFileName")->text().contains(">a.avi<"));
    // a.avi has a single audio stream, so there is nothing to choose.
    EXPECT_FALSE(Child<QComboBox>(form, "cbAudioStreamNo")->isEnabled());

    // Another row: the window follows; two audio streams can be chosen.
    w.View().selectRow(1);
    EXPECT_EQ(form->FileName(), b);
    auto* streams = Child<QComboBox>(form, "cbAudioStreamNo");
    ASSERT_EQ(streams->count(), 2);
    EXPECT_TRUE(streams->isEnabled());
    const QString first = Child<QLabel>(form, "lblAudioCodecValue")->text();
    streams->setCurrentIndex(1);
    // Stream 2 is AC3 and stream 1 MP3, so the codec label must change with the selection.
    EXPECT_NE(Child<QLabel>(form, "lblAudioCodecValue")->text(), first);

    // The saved report is the report function's text.
    const QString file = tmp.file("b.avi_info.txt");
    // The report is written to disk and read back as UTF-8 for comparison.
    ASSERT_TRUE(form->SaveReport(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString saved = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(saved.contains("AUDIO STREAM 2"));
    EXPECT_TRUE(saved.contains("TOOLS INFO"));
    // MediaInfo's version, as the command line's reports have it.
    if (!session->Context().AppParams.MediaInfoDll.isEmpty()) {
        EXPECT_TRUE(saved.contains(" File description: MediaInfoLib - v")) << saved.toStdString();
        Actions().actToolsInfo->trigger();
        EXPECT_TRUE(windows->ToolsInfo()->Text().contains(" File description: MediaInfoLib - v"));
    }
    // Compares the first four CRLF-separated lines of the file with the in-memory report.
    EXPECT_EQ(saved.section("\r\n", 0, 3), form->GetInfoAsText().section("\r\n", 0, 3));

    Actions().actShowHideFileInfo->trigger();
    EXPECT_FALSE(form->isVisible());
}

// A switch to German leaves nothing English behind: the profile box's own
// entries, the load button beside it and Qt's own dialog buttons (when Qt's
// translations are installed); back in English, they are English again.
TEST_F(SecondaryWindows, LanguageSwitchLeavesNoTextInTheOldLanguage)
{
    TMainWindow& w = Start();
    // Qt's own button texts are translated only when qtbase_de.qm is in Qt's translations folder.
    const bool qtGerman =
        QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm"));
    if (!qtGerman)
        std::fprintf(stderr, "Qt's German translation is not installed: its dialog texts are not checked\n");
    const struct {
        const char* Language;
        const char* LastSession;
        const char* Defaults;
        const char* Load;
        const char* Yes;
        const char* Cancel;
    } cases[] = {
        {"Deutsch", "Einstellungen der letzten Sitzung", "Standard-Encodereinstellungen", "<-- Laden", "&Ja",
         "Abbrechen"},
        {"English", "The last session settings", "Default encoder settings", "<-- Load", "&Yes", "Cancel"},
    };
    // German first, then English, so the test ends with English in place for later tests.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Language);
        ChooseLanguage(c.Language);
        auto* profiles = Child<QComboBox>(&w, "cbProfileNew");
        ASSERT_GE(profiles->count(), 2);
        EXPECT_EQ(profiles->itemText(0), c.LastSession);
        EXPECT_EQ(profiles->itemText(1), c.Defaults);
        EXPECT_EQ(Child<QPushButton>(&w, "btnLoadSelectedProfile")->text(), c.Load);
        if (qtGerman) {
            // A new box picks up whichever Qt translator the switch installed.
            QMessageBox box(QMessageBox::Question, "", "", QMessageBox::Yes | QMessageBox::Cancel);
            EXPECT_EQ(box.button(QMessageBox::Yes)->text(), c.Yes);
            EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), c.Cancel);
        }
    }
}

// German texts are longer. At the default window size, with the metadata
// panel open, nothing is cut off: not after a switch, not after a restart.
TEST_F(SecondaryWindows, GermanTextsFitTheMainWindow)
{
    Start();
    ChooseLanguage("Deutsch");
    for (const char* when : {"after the switch", "after a restart"}) {
        SCOPED_TRACE(when);
        // The first pass uses the running window; the second restarts, so German must come back
        // from the saved settings.
        TMainWindow& w = std::string(when) == "after the switch" ? session->Window() : Restart();
        // Confirms the restart reloaded German rather than falling back to the session's English
        // locale.
        ASSERT_EQ(session->Context().Strings.LanguageName, "German");
        w.resize(1024, 722);
        w.MetadataPanel().SetExpanded(true);
        w.show();
        // Several passes let the resize, the expanded panel and showing the window each settle
        // their layouts.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        auto* fields = w.MetadataPanel().findChild<QScrollArea*>("fpTag_scroll");
        ASSERT_NE(fields, nullptr);
        EXPECT_FALSE(fields->horizontalScrollBar()->isVisible());
        uikit::ExpectWhole(fields->viewport(), when);
        for (const char* name :
             {"cbOutDirMode", "cbOutputExists", "cbBitrateMode", "cbLoudnessTarget", "cbCoverArt", "cbAfterConversion"})
            uikit::ExpectEntriesFit(Child<QComboBox>(&w, name));
        const QHeaderView* header = w.View().horizontalHeader();
        // A visible column narrower than its hint would cut its header text.
        for (int c = 0; c < header->count(); ++c) {
            if (!header->isSectionHidden(c)) {
                EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c))
                    << w.View().model()->headerData(c, Qt::Horizontal).toString().toStdString();
            }
        }
    }
    ChooseLanguage("English"); // Qt's own texts back for the tests after this one
}

// Every menu of the main window, in every shipped language: each item has a
// letter of its own in that menu. The column lists hold more items than
// there are letters: there an item goes without only when every letter of
// its caption is taken.
TEST_F(SecondaryWindows, EveryMenuItemHasItsOwnLetter)
{
    TMainWindow& w = Start();
    for (const char* language : {"English", "Deutsch", "Polski"}) {
        SCOPED_TRACE(language);
        ChooseLanguage(language);
        // The list grows while it is walked as menu-bar menus and submenus are appended, so an
        // index loop reads size() anew each pass.
        QList<QMenu*> menus{w.findChild<QMenu*>("popNg"), w.findChild<QMenu*>("popTray")};
        QSet<QChar> titles;
        for (QAction* title : w.menuBar()->actions()) {
            menus << title->menu();
            // Menu-bar titles must each have a letter, and no two may share one.
            const QChar letter = MnemonicOf(title->text());
            EXPECT_FALSE(letter.isNull()) << title->text().toStdString();
            EXPECT_FALSE(titles.contains(letter)) << title->text().toStdString();
            titles.insert(letter);
        }
        for (int i = 0; i < menus.size(); ++i) {
            QMenu* menu = menus[i];
            ASSERT_NE(menu, nullptr);
            // Emitted so a menu that fills itself on showing has its items before they are read.
            emit menu->aboutToShow();
            const bool columns = menu->objectName().contains("Columns");
            QSet<QChar> letters;
            for (QAction* item : menu->actions()) {
                if (item->isSeparator())
                    continue;
                if (item->menu())
                    menus << item->menu();
                const QString text = item->text();
                const std::string what = menu->objectName().toStdString() + ": " + text.toStdString();
                const QChar letter = MnemonicOf(text);
                // Example: a column "Size" may go without a letter only if s, i, z and e are all
                // taken in that menu.
                if (letter.isNull() && columns) {
                    for (const QChar ch : text)
                        EXPECT_TRUE(!ch.isLetterOrNumber() || letters.contains(ch.toLower())) << what;
                    continue;
                }
                EXPECT_FALSE(letter.isNull()) << what;
                EXPECT_FALSE(letters.contains(letter)) << what;
                letters.insert(letter);
            }
        }
    }
}

// Alt and a menu's letter open that menu.
TEST_F(SecondaryWindows, AltAndTheLetterOpenTheMenu)
{
    TMainWindow& w = Start();
    w.activateWindow();
    // The key press is sent only once the main window is active, so Alt+F reaches its menu bar.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QMenu* file = w.menuBar()->actions().first()->menu();
    ASSERT_EQ(file->objectName(), "mnuFile");
    QTest::keyClick(&w, Qt::Key_F, Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(file->isVisible());
    // Closing the popup leaves no open menu for the tests after this one.
    file->close();
}

} // namespace
