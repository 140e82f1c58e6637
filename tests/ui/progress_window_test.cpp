// The progress window driven by a real batch: what it shows while ffmpeg
// runs, the Abort button stopping the batch, and what it does when no batch
// runs.
#include "../batch_testkit.h"
#include "core/identity.h"
#include "settings/settingsfile.h"
#include "support/ini.h"
#include "ui/dialogs/errors/formerrors.h"
#include "ui/dialogs/progress/formprogress.h"
#include "ui/mainwindow/batchscreen.h"
#include "ui/style/stylepalette.h"
#include "uitestkit.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <functional>

namespace {

using namespace varnello;
using uikit::Child;

// A look at the screen every few milliseconds while the batch runs on the
// event loop, as the user watching the window would.
class Watcher {
public:
    Watcher()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (watch)
                watch();
        });
        timer.start();
    }
    std::function<void()> watch;

private:
    QTimer timer;
};

class ProgressWindow : public batchkit::BatchFixture {
protected:
    std::unique_ptr<TFormProgress> form;
    std::unique_ptr<TFormErrors> errors;
    Watcher pump;
    int aborts = 0; // presses that reached the batch

    void SetUp() override
    {
        BatchFixture::SetUp();
        form = std::make_unique<TFormProgress>(ctx);
        errors = std::make_unique<TFormErrors>(ctx);
        // The windows follow each run as the main window has them do.
        driver->Watch = [this](TBatchRun& run) {
            screen.Watch(run, log);
            form->Follow(run, [this] {
                ++aborts;
                driver->Abort();
            });
            QObject::connect(&run, &TBatchRun::finished, [this](const TBatchResult& r) {
                form->BatchEnded(r.Next.HideProgress);
                if (r.Next.ShowErrors) {
                    errors->SetErrorWindowCaption(ErrorWindowCaption(ctx.Strings.Main.Errors, r.Failed));
                    errors->ShowErrorWindow(log, r.Next.ModalErrors);
                }
            });
        };
    }

    QString Text(const char* name) const { return Child<QLabel>(form.get(), name)->text(); }
};

TEST_F(ProgressWindow, ShowsTheRunningFileAndClosesAfterTheBatch)
{
    const QString input = Make("tone.wav", {"-f", "lavfi", "-i", "sine=frequency=440:duration=300", "-ac", "1"});
    Add(input);
    bool sawProgress = false;
    QString statusSeen, captionSeen, abortCaption, inputSeen;
    pump.watch = [&] {
        if (!form->isVisible() || form->ProgressPosition() == 0 || form->ProgressPosition() == 100)
            return;
        sawProgress = true;
        statusSeen = Text("lblStatusValue");
        captionSeen = form->windowTitle();
        abortCaption = Child<QPushButton>(form.get(), "btnAbort")->text();
        inputSeen = Text("lblInputFileValue");
    };
    const TBatchResult r = Convert();
    ASSERT_EQ(r.End, beCompleted);
    ASSERT_TRUE(sawProgress) << "no progress seen during the conversion";
    EXPECT_TRUE(statusSeen.startsWith("Converting file: 1 / 1  ::::  Complete: ")) << qPrintable(statusSeen);
    EXPECT_TRUE(captionSeen.startsWith("Progress: ")) << qPrintable(captionSeen);
    EXPECT_TRUE(captionSeen.endsWith("% (1 / 1)")) << qPrintable(captionSeen);
    EXPECT_EQ(abortCaption, "Abort");
    EXPECT_EQ(inputSeen, input);
    EXPECT_FALSE(Text("lblTimeValue").isEmpty());

    // After the batch: "Close", the plain caption and title, hidden because
    // "Close after conversion" is checked.
    EXPECT_EQ(form->ProgressPosition(), 100);
    EXPECT_EQ(Child<QPushButton>(form.get(), "btnAbort")->text(), "Close");
    EXPECT_EQ(form->windowTitle(), "Conversion");
    EXPECT_EQ(form->ApplicationTitle(), "Varnello 1.3");
    EXPECT_FALSE(form->isVisible());

    // Unchecked, the window stays for the user to read: what the batch did
    // and where its output is, one click away.
    Child<QCheckBox>(form.get(), "chCloseAfterConversion")->setChecked(false);
    EXPECT_FALSE(form->Settings().CloseAfterConversion);
    QFile::remove(tmp.file("tone.mp3"));
    ASSERT_EQ(Convert().End, beCompleted);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Text("lblStatusValue"), "1 converted, 0 failed, in " + tmp.path());
    auto* open = Child<QPushButton>(form.get(), "btnOpenOutputFolder");
    EXPECT_TRUE(open->isVisible());
    EXPECT_EQ(open->text(), "Open output folder");
    QString opened;
    form->OpenFolder = [&opened](const QString& folder) { opened = folder; };
    open->click();
    EXPECT_EQ(opened, tmp.path());
}

// The status in the OK and error colours, long paths shortened in the
// middle (the file name stays), the bar in the style's colours.
TEST_F(ProgressWindow, ColoursAndLongPaths)
{
    form->show();
    form->resize(600, form->height());
    QCoreApplication::processEvents();
    auto* status = Child<QLabel>(form.get(), "lblStatusValue");
    for (const TColor c : {ctx.AppParams.ColorOK, ctx.AppParams.ColorError}) {
        form->SetStatusColor(c);
        EXPECT_EQ(status->palette().color(QPalette::WindowText), ToQColor(c));
    }
    form->SetStatusColor(clSysWindowText);
    EXPECT_EQ(status->palette().color(QPalette::WindowText), form->palette().color(QPalette::WindowText));

    const QString path = "/media/archive/" + QString("very long folder name/").repeated(12) + "holiday clip.avi";
    form->SetInputFileText(path);
    auto* input = Child<QLabel>(form.get(), "lblInputFileValue");
    const QString shown = TFormProgress::ShownText(input);
    EXPECT_EQ(input->text(), path);
    EXPECT_TRUE(shown.startsWith("/media/archive/")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("holiday clip.avi")) << shown.toStdString();
    EXPECT_LT(shown.size(), path.size());
    EXPECT_LE(input->fontMetrics().horizontalAdvance(shown), input->width());

    auto* bar = Child<QProgressBar>(form.get(), "pbProgress");
    ctx.AppParams.StyleName = "Carbon";
    form->SetStyleColors();
    const TColorScheme carbon = GetStyleColorScheme(DefaultColorSchemes(), "Carbon");
    EXPECT_TRUE(bar->styleSheet().contains(ToQColor(carbon.ProgressLevel0Start).name()))
        << bar->styleSheet().toStdString();
    EXPECT_TRUE(bar->styleSheet().contains(ToQColor(carbon.ProgressBackground).name()));
    ctx.AppParams.StyleName = "Windows";
    form->SetStyleColors();
    EXPECT_TRUE(bar->styleSheet().isEmpty());
}

TEST_F(ProgressWindow, TwoAtOnceShowALineEach)
{
    ctx.AppParams.SimultaneousConversions = 2;
    for (const char* name : {"one.wav", "two.wav"})
        Add(Make(name, {"-f", "lavfi", "-i", "sine=frequency=440:duration=120", "-ac", "1"}));
    bool sawBoth = false;
    QString overallSeen;
    pump.watch = [&] {
        auto* line0 = form->findChild<QLabel*>("lblJob0");
        auto* line1 = form->findChild<QLabel*>("lblJob1");
        if (line0 && line1 && !line0->text().isEmpty() && !line1->text().isEmpty() &&
            !Child<QWidget>(form.get(), "pnJobs")->isHidden()) {
            sawBoth = true;
            EXPECT_TRUE(line0->text().startsWith("[1] one.wav -> one.mp3")) << qPrintable(line0->text());
            EXPECT_TRUE(line1->text().startsWith("[2] two.wav -> two.mp3")) << qPrintable(line1->text());
        }
        if (!Text("lblOverallValue").isEmpty())
            overallSeen = Text("lblOverallValue");
    };
    ASSERT_EQ(Convert().End, beCompleted);
    EXPECT_TRUE(sawBoth) << "never two conversion lines at once";
    EXPECT_TRUE(overallSeen.contains('%')) << qPrintable(overallSeen);
}

// The progress window's line per conversion, and the main window's title
// with the batch's time left.
TEST_F(ProgressWindow, JobLinesAndTheTitleWithTimeLeft)
{
    QMainWindow main;
    QLabel status(&main);
    QProgressBar bar(&main);
    QPushButton abort(&main);
    QPushButton openFolder(&main);
    ui::TStatusBarView view(ctx.Strings, &main, &status, &bar, &abort, &openFolder);
    form->SetWindowVisible(true);
    const int plainHeight = form->height();
    auto* jobs = Child<QWidget>(form.get(), "pnJobs");

    form->SetJobLine(0, {1, "/in/a.avi", "/out/a.mp3", 42, "00:00:05.00 / 00:00:12", "2.1x", 75});
    EXPECT_TRUE(jobs->isHidden()); // one conversion: the lines above say it all
    form->SetJobLine(1, {3, "/in/b.avi", "/out/b.mp3", 10, "", "", -1});
    EXPECT_FALSE(jobs->isHidden());
    EXPECT_GT(form->height(), plainHeight);
    // A third and fourth line: the window grows so that no line is cut.
    form->SetJobLine(2, {4, "/in/c.avi", "/out/c.mp3", 5, "", "", -1});
    form->SetJobLine(3, {5, "/in/d.avi", "/out/d.mp3", 1, "", "", -1});
    QCoreApplication::processEvents();
    for (const char* name : {"lblJob0", "lblJob1", "lblJob2", "lblJob3"}) {
        auto* line = Child<QLabel>(form.get(), name);
        EXPECT_GE(line->height(), line->fontMetrics().height()) << name;
        EXPECT_LE(line->mapTo(form.get(), QPoint(0, line->height())).y(), form->height()) << name;
    }
    EXPECT_EQ(Text("lblJob0"), "[1] a.avi -> a.mp3   42%   00:00:05.00 / 00:00:12   2.1x   1:15 left");
    EXPECT_EQ(Text("lblJob1"), "[3] b.avi -> b.mp3   10%");
    form->SetJobLine(0, TJobProgressLine{}); // a slot freed keeps its place
    EXPECT_EQ(Text("lblJob0"), "");
    EXPECT_FALSE(jobs->isHidden());

    TBatchDisplay d;
    d.Running = true;
    d.Title = kAppTitle;
    d.SecondsLeft = 90;
    view.Show(d);
    EXPECT_EQ(main.windowTitle(), kAppTitle); // no time left before the title says how far the batch is
    const QString batchTitle = "1 / 3  ::::  40% " + kAppTitle;
    d.Title = batchTitle;
    const struct {
        int percent;
        qint64 left;
        const char* overall;
        QString title;
    } overall[] = {{40, 3725, "40%, 1:02:05 left", batchTitle + " (1:02:05 left)"},
                   {41, -1, "41%", batchTitle},
                   {140, 5, "100%, 0:05 left", batchTitle + " (0:05 left)"}};
    for (const auto& c : overall) {
        d.SecondsLeft = c.left;
        view.Show(d);
        form->SetOverallProgress(c.percent, c.left);
        EXPECT_EQ(Text("lblOverallValue"), c.overall);
        EXPECT_EQ(main.windowTitle(), c.title);
    }
    // The batch is over: the plain title, and the folder of its outputs.
    d.Running = false;
    d.Title = kAppTitle;
    d.SecondsLeft = 0;
    d.OutputFolder = "/home/ann/Music";
    view.Show(d);
    EXPECT_EQ(main.windowTitle(), kAppTitle);
    EXPECT_FALSE(openFolder.isHidden());
    EXPECT_EQ(view.OutputFolder(), "/home/ann/Music");
    EXPECT_TRUE(bar.isHidden());
    EXPECT_TRUE(abort.isHidden());

    // The next batch starts without the last one's lines.
    form->SetWindowVisible(false);
    form->SetWindowVisible(true);
    EXPECT_TRUE(jobs->isHidden());
    EXPECT_EQ(form->findChild<QLabel*>("lblJob0"), nullptr);
    EXPECT_EQ(Text("lblOverallValue"), "");
    EXPECT_EQ(form->height(), plainHeight);
}

TEST_F(ProgressWindow, AbortButtonStopsTheBatchAndASecondPressDoesNothing)
{
    const QString longAudio = Make("long.wav", {"-f", "lavfi", "-i", "sine=frequency=440:duration=300", "-ac", "1"});
    const QString second = Copy("avi_mp3", "second.avi");
    Add(longAudio);
    Add(second);
    auto* abort = Child<QPushButton>(form.get(), "btnAbort");
    int presses = 0;
    pump.watch = [&] {
        if (form->ProgressPosition() > 0 && form->ProgressPosition() < 100 && presses < 2) {
            abort->click();
            ++presses;
            EXPECT_EQ(aborts, presses);
            EXPECT_TRUE(form->isVisible()); // a press during a batch never hides the window
        }
    };
    const TBatchResult r = Convert();
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(r.End, beAborted);
    EXPECT_EQ(list->Text(0, colStatus), "Aborted");
    EXPECT_EQ(list->Text(1, colStatus), "Ready");
    EXPECT_FALSE(QFileInfo::exists(tmp.file("long.mp3"))); // an aborted file is not kept
}

TEST_F(ProgressWindow, AbortWhenIdleHidesAndWidthIsKept)
{
    form->SetWindowVisible(true);
    ASSERT_TRUE(form->isVisible());
    Child<QPushButton>(form.get(), "btnAbort")->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(aborts, 0);

    // The width is the user's (never below 600) and goes into the settings;
    // the height stays fixed.
    form->show();
    const int height = form->height();
    form->resize(800, height + 50);
    EXPECT_EQ(form->Settings().Width, 800);
    EXPECT_EQ(form->height(), height);
    form->resize(300, height);
    EXPECT_EQ(form->width(), 600);

    // Both come from the settings file's PROGRESS section.
    ctx.AppParams.IniName = tmp.write("Varnello.ini", "[PROGRESS]\r\nWidth=720\r\nCloseAfterConversion=0\r\n");
    form->LoadSettings();
    EXPECT_EQ(form->width(), 720);
    EXPECT_FALSE(Child<QCheckBox>(form.get(), "chCloseAfterConversion")->isChecked());
    EXPECT_FALSE(form->Settings().CloseAfterConversion);
}

// A width beyond the screen in the settings file: the window is no wider
// than the screen's available area, lies on it when shown, and the width
// saved again is the one shown, not the file's.
TEST_F(ProgressWindow, SavedWidthIsCutToTheScreen)
{
    const QRect area = form->screen()->availableGeometry();
    ASSERT_GE(area.width(), 720);
    struct Case {
        const char* width;
        int expected;
    } cases[] = {
        {"100000", area.width()},
        {"2147483647", area.width()},
        {"720", 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        ctx.AppParams.IniName = tmp.write("Varnello.ini", QByteArray("[PROGRESS]\r\nWidth=") + c.width + "\r\n");
        form->LoadSettings();
        EXPECT_EQ(form->width(), c.expected);
        // Closed without having been shown: the cut width is saved.
        ASSERT_TRUE(SaveSettingsToIni(TMainSettings{}, ctx.AppParams, std::nullopt, &form->Settings()));
        TIniFile ini;
        ASSERT_TRUE(ini.LoadFromFile(ctx.AppParams.IniName));
        EXPECT_EQ(ini.ReadInteger("PROGRESS", "Width", -1), c.expected);
        // Shown, its frame too lies on the screen.
        form->SetWindowVisible(true);
        const QRect frame = form->frameGeometry();
        EXPECT_TRUE(area.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        form->SetWindowVisible(false);
    }
}

// A failing file: the error window is shown with the entry and the count.
TEST_F(ProgressWindow, ErrorWindowAfterAFailingRow)
{
    Add(Copy("text_avi", "broken.avi"));
    Add(Copy("avi_mp3", "good.avi"));
    const TBatchResult r = Convert();
    EXPECT_EQ(r.Failed, 1);
    EXPECT_TRUE(errors->isVisible());
    EXPECT_EQ(errors->windowTitle(), "Errors (1)");
    const QString text = errors->LogText();
    EXPECT_TRUE(text.startsWith("Error # 1\r\n----------\r\nDate & Time: ")) << qPrintable(text);
    EXPECT_TRUE(text.contains("broken.avi\" is probably damaged!"));
    EXPECT_EQ(text, log.Text());
}

} // namespace
