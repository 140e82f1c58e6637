// The main window as a person uses it, under the offscreen platform: start-up
// order, files in (command line, drop), the batch run from the window with its
// progress in the title, and the close paths.
#include "appcore/startup.h"
#include "core/identity.h"
#include "filelist/columns.h"
#include "settings/listfile.h"
#include "settings/profiles.h"
#include "ui/filelist/celldelegate.h"
#include "ui/filelist/filelistview.h"
#include "ui/mainwindow/actions.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/windowsession.h"
#include "ui/panels/collapsible.h"
#include "ui/panels/metadatapanel.h"
#include "ui/panels/settingspanel.h"
#include "uitestkit.h"

#include "../testenv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <atomic>

using namespace varnello;
using namespace varnello::ui;

namespace {

// Stands in for the desktop's browser.
class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls << url; }
};

class MainWindow : public ::testing::Test {
protected:
    testenv::TempDir tmp;
    QString prog = tmp.mkdir("prog");
    std::unique_ptr<TWindowSession> session;

    TAppParams Paths() const
    {
        TAppParams ap;
        InitAppParams(ap, prog);
        return ap;
    }
    TMainWindow& Start(const QStringList& args = {})
    {
        // Closing the window must not end the test program's event loops.
        QGuiApplication::setQuitOnLastWindowClosed(false);
        session = std::make_unique<TWindowSession>();
        session->Start({args, prog, QLocale::English});
        return session->Window();
    }
    QComboBox* Combo(const char* name) { return session->Window().findChild<QComboBox*>(name); }
    QString Media(const QString& name, const QString& key = "avi_mp3") const
    {
        const QString dst = tmp.file(name);
        QFile::copy(testenv::SharedMedia(key), dst);
        return dst;
    }
};

TEST_F(MainWindow, CommandLineFilesBecomeCheckedRows)
{
    const QString a = Media("a.avi");
    const QString b = Media("b.avi");
    TMainWindow& w = Start({a, b});
    ASSERT_EQ(w.Model().RowCount(), 2);
    EXPECT_TRUE(w.Model().IsChecked(0));
    EXPECT_TRUE(w.Model().IsChecked(1));
    EXPECT_TRUE(w.Actions().actConvert->isEnabled());
    EXPECT_TRUE(w.Actions().actPlay->isEnabled());
    EXPECT_EQ(w.windowTitle(), kAppTitle);
    EXPECT_EQ(Combo("cbOutputFormat")->count(), kOutputFormatCount);
    EXPECT_EQ(Combo("cbAfterConversion")->count(), 3);
}

TEST_F(MainWindow, EmptyListDisablesListCommands)
{
    TMainWindow& w = Start();
    const TMainActions& a = w.Actions();
    for (QAction* action : {a.actConvert, a.actSaveFileList, a.actClearFileList, a.actPlay, a.actCheckAll,
                            a.actUncheckAll, a.actSaveBAT, a.actRemoveChecked, a.actExploreDirectory})
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    EXPECT_TRUE(w.Actions().actAddFiles->isEnabled());
}

// Each command is one action under its own object name, the member's name,
// and no two commands share a key.
TEST_F(MainWindow, EveryCommandHasItsOwnNameAndKey)
{
    TMainWindow& w = Start();
    const TMainActions& a = w.Actions();
    ASSERT_GE(a.all().size(), 47);
    QSet<QString> names;
    QHash<QKeySequence, QString> keys;
    for (QAction* action : a.all()) {
        const QString name = action->objectName();
        EXPECT_TRUE(name.startsWith("act")) << name.toStdString();
        EXPECT_FALSE(names.contains(name)) << name.toStdString();
        names.insert(name);
        EXPECT_EQ(w.findChild<QAction*>(name), action) << name.toStdString();
        if (!action->shortcut().isEmpty()) {
            EXPECT_FALSE(keys.contains(action->shortcut()))
                << name.toStdString() << " and " << keys.value(action->shortcut()).toStdString();
            keys.insert(action->shortcut(), name);
        }
    }
    const struct {
        QAction* action;
        const char* name;
        const char* key;
    } samples[] = {{a.actConvert, "actConvert", "Ctrl+E"},
                   {a.actLoadFileList, "actLoadFileList", "Shift+Ctrl+O"},
                   {a.actPanels_ShowAdditional, "actPanels_ShowAdditional", "Shift+Ctrl+4"},
                   {a.actExit, "actExit", "Ctrl+Q"},
                   {a.actTagPaste, "actTagPaste", ""}};
    for (const auto& s : samples) {
        EXPECT_EQ(s.action->objectName(), s.name);
        EXPECT_EQ(s.action->shortcut(), QKeySequence(s.key)) << s.name;
    }
    EXPECT_EQ(a.actConvert->text(), session->Context().Strings.Main.actConvert);
}

// Defaults < last-session profile (encoder) and settings file (window, lists)
// < -PROFILE= on the command line.
TEST_F(MainWindow, StartUpOrder)
{
    const TAppParams ap = Paths();
    QDir().mkpath(ap.ProfilesDir);
    TMainSettings s = DefaultMainSettings();
    s.Encoder.OutputFormat = TOutputFormat(1); // WAV in the last session
    ASSERT_TRUE(SaveProfile(ap.LastProfileFile, s.Encoder, "last"));
    s.Encoder.OutputFormat = TOutputFormat(2); // extract in a named profile
    ASSERT_TRUE(SaveProfile(ap.ProfilesDir + "/extract.ini", s.Encoder));
    s.Output.cbOutputExists.SetItemIndex(2); // the settings file: skip existing outputs
    s.Window.Width = 700;                    // within the offscreen screen (800 wide): a wider one is cut to it
    ASSERT_TRUE(SaveSettingsToIni(s, ap, std::nullopt, nullptr));

    Start();
    EXPECT_EQ(Combo("cbOutputFormat")->currentIndex(), 1);
    EXPECT_EQ(Combo("cbOutputExists")->currentIndex(), 2);
    EXPECT_EQ(session->Window().width(), 700);
    // WAV: no metadata panel, no bitrate mode.
    EXPECT_FALSE(Combo("cbBitrateMode")->isEnabled());

    Start({"-PROFILE=extract"});
    EXPECT_EQ(Combo("cbOutputFormat")->currentIndex(), 2);
    EXPECT_EQ(Combo("cbOutputExists")->currentIndex(), 2);
}

// Each format shows its own controls (the MP3 ones also for WAV and extract,
// disabled there as always), and they bind to the typed settings.
TEST_F(MainWindow, EachFormatShowsItsOwnControls)
{
    TMainWindow& w = Start();
    QWidget& win = w;
    const struct {
        TOutputFormat format;
        const char* shown;
        QStringList hidden;
    } cases[] = {
        {TOutputFormat::MP3,
         "cbBitrateMode",
         {"udFlacCompression", "cbOpusBitrate", "cbAacBitrate", "udVorbisQuality"}},
        {TOutputFormat::WAV, "cbPresets", {"udFlacCompression", "cbOpusBitrate", "cbAacBitrate", "udVorbisQuality"}},
        {TOutputFormat::FLAC, "udFlacCompression", {"cbBitrateMode", "cbPresets", "cbAudioBitrate", "cbOpusBitrate"}},
        {TOutputFormat::Opus, "chOpusVbr", {"cbBitrateMode", "cbAacBitrate", "udVorbisQuality"}},
        {TOutputFormat::AAC, "cbAacBitrate", {"cbAudioBitrate", "cbOpusBitrate", "chOpusVbr"}},
        {TOutputFormat::OGG, "udVorbisQuality", {"cbAudioBitrate", "udFlacCompression"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.format));
        Combo("cbOutputFormat")->setCurrentIndex(int(c.format));
        EXPECT_TRUE(win.findChild<QWidget*>(c.shown)->isVisibleTo(&win));
        for (const QString& name : c.hidden)
            EXPECT_FALSE(win.findChild<QWidget*>(name)->isVisibleTo(&win)) << qPrintable(name);
        EXPECT_EQ(w.Settings().Encoder.OutputFormat, c.format);
    }
    // Opus ignores the sampling choice: always 48 kHz.
    Combo("cbOutputFormat")->setCurrentIndex(int(TOutputFormat::Opus));
    EXPECT_FALSE(Combo("cbAudioSampling")->isEnabled());
    Combo("cbOpusBitrate")->setCurrentIndex(int(OpusBitrateValues().indexOf(64)));
    win.findChild<QCheckBox*>("chOpusVbr")->setChecked(false);
    win.findChild<QSpinBox*>("udFlacCompression")->setValue(8);
    const TEncoderSettings& e = w.Settings().Encoder;
    EXPECT_EQ(e.OpusBitrate, 64);
    EXPECT_FALSE(e.OpusVbr);
    EXPECT_EQ(e.FlacCompression, 8);
}

// Even loudness: off by default, a preset or a value of one's own, bound to
// the settings; a copied stream cannot take it and the box says why.
TEST_F(MainWindow, LoudnessChoice)
{
    TMainWindow& w = Start();
    QWidget& win = w;
    auto* check = win.findChild<QCheckBox*>("chNormalizeLoudness");
    auto* target = win.findChild<QSpinBox*>("udLoudnessTarget");
    ASSERT_TRUE(check && target);
    EXPECT_FALSE(check->isChecked());
    EXPECT_FALSE(Combo("cbLoudnessTarget")->isEnabled());
    check->setChecked(true);
    EXPECT_TRUE(Combo("cbLoudnessTarget")->isEnabled());
    EXPECT_EQ(Combo("cbLoudnessTarget")->currentText(), "-16 LUFS (listening)");
    QTest::keyClick(Combo("cbLoudnessTarget"), Qt::Key_Down); // the list's own key: the broadcast target
    EXPECT_EQ(target->value(), -23);
    target->setValue(-18);
    EXPECT_EQ(Combo("cbLoudnessTarget")->currentText(), "Custom");
    EXPECT_TRUE(w.Settings().Encoder.NormalizeLoudness);
    EXPECT_EQ(w.Settings().Encoder.LoudnessTarget, -18);

    Combo("cbOutputFormat")->setCurrentIndex(int(TOutputFormat::Extract));
    EXPECT_FALSE(check->isEnabled());
    EXPECT_TRUE(check->toolTip().contains("copied unchanged")) << qPrintable(check->toolTip());
    Combo("cbOutputFormat")->setCurrentIndex(int(TOutputFormat::FLAC));
    EXPECT_TRUE(check->isEnabled());
    EXPECT_TRUE(check->toolTip().isEmpty());

    // Cover art: off by default; the percentage only for a video frame; no
    // cover for WAV, which carries no tags.
    auto* percent = win.findChild<QSpinBox*>("udCoverFramePercent");
    ASSERT_TRUE(percent);
    EXPECT_EQ(Combo("cbCoverArt")->currentIndex(), 0);
    EXPECT_FALSE(percent->isEnabled());
    Combo("cbCoverArt")->setCurrentIndex(2);
    EXPECT_TRUE(percent->isEnabled());
    percent->setValue(35);
    EXPECT_EQ(w.Settings().Encoder.CoverArt, TCoverArt::VideoFrame);
    EXPECT_EQ(w.Settings().Encoder.CoverFramePercent, 35);
    // The source's picture, else a frame: the percentage is for the frame.
    Combo("cbCoverArt")->setCurrentIndex(1);
    EXPECT_FALSE(percent->isEnabled());
    Combo("cbCoverArt")->setCurrentIndex(3);
    EXPECT_EQ(Combo("cbCoverArt")->currentText(), "Source, else frame at");
    EXPECT_TRUE(percent->isEnabled());
    EXPECT_EQ(w.Settings().Encoder.CoverArt, TCoverArt::SourceOrFrame);
    Combo("cbOutputFormat")->setCurrentIndex(int(TOutputFormat::WAV));
    EXPECT_FALSE(Combo("cbCoverArt")->isEnabled());
}

TEST_F(MainWindow, DropFolderAndListFile)
{
    const QString dir = tmp.mkdir("drop");
    QFile::copy(testenv::SharedMedia("avi_mp3"), dir + "/one.avi");
    QFile::copy(testenv::SharedMedia("avi_mp3"), dir + "/two.avi");
    const QString listed = Media("listed.avi");
    const QString lst = tmp.write("files.lst", (listed + "\r\n").toUtf8());

    TMainWindow& w = Start();
    session->Context().AppParams.DragAcceptDirectories = true;
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(dir), QUrl::fromLocalFile(lst)});
    QWidget* target = w.View().viewport();
    const QPointF at(20, 20);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QSignalSpy added(&w, &TMainWindow::addFinished);
    QCoreApplication::sendEvent(target, &drop);
    // The folder is searched on a worker; the rows come once it has ended.
    ASSERT_TRUE(added.count() > 0 || added.wait(10000));

    QStringList names;
    for (int r = 0; r < w.Model().RowCount(); ++r)
        names << QFileInfo(w.Model().GetNgFullFileName(r)).fileName();
    names.sort();
    EXPECT_EQ(names, (QStringList{"listed.avi", "one.avi", "two.avi"}));
    EXPECT_TRUE(w.Actions().actConvert->isEnabled());
}

// A folder's files arrive in the window by name, whatever order the folder
// lists them in, each folder's before its subfolders'.
TEST_F(MainWindow, AFolderDroppedOnTheWindowIsAddedInNameOrder)
{
    const QString dir = tmp.mkdir("named");
    tmp.mkdir("named/sub");
    for (const char* name : {"sub/x.avi", "c9.avi", "b.avi", "c10.avi", "a.avi"})
        QFile::copy(testenv::SharedMedia("avi_mp3"), dir + "/" + name);
    TMainWindow& w = Start();
    session->Context().AppParams.DragAcceptDirectories = true;
    QSignalSpy added(&w, &TMainWindow::addFinished);
    w.AddDroppedPaths({dir});
    ASSERT_TRUE(added.count() > 0 || added.wait(10000));
    QStringList names;
    for (int r = 0; r < w.Model().RowCount(); ++r)
        names << w.Model().GetNgFullFileName(r).mid(dir.size() + 1);
    EXPECT_EQ(names, (QStringList{"a.avi", "b.avi", "c10.avi", "c9.avi", "sub/x.avi"}));
}

// A dropped folder is searched while the window goes on: until the search
// ends nothing is added, the commands wait and Abort is there; Abort then
// adds nothing, and the next drop adds the folder.
TEST_F(MainWindow, AFolderIsSearchedWhileTheWindowGoesOnAndAbortStopsIt)
{
    const QString dir = tmp.mkdir("tree");
    QFile::copy(testenv::SharedMedia("avi_mp3"), dir + "/one.avi");
    QFile::copy(testenv::SharedMedia("avi_mp3"), tmp.mkdir("tree/sub") + "/two.avi");
    TMainWindow& w = Start();
    session->Context().AppParams.DragAcceptDirectories = true;
    auto* abort = w.findChild<QPushButton*>("btnAbort");
    ASSERT_NE(abort, nullptr);

    QSignalSpy added(&w, &TMainWindow::addFinished);
    w.AddDroppedPaths({dir});
    EXPECT_EQ(w.Model().RowCount(), 0);
    EXPECT_FALSE(abort->isHidden());
    EXPECT_FALSE(w.Actions().actAddFolder->isEnabled());
    abort->click();
    ASSERT_TRUE(added.count() > 0 || added.wait(10000));
    EXPECT_EQ(w.Model().RowCount(), 0);
    EXPECT_TRUE(abort->isHidden());
    EXPECT_TRUE(w.Actions().actAddFolder->isEnabled());

    w.AddDroppedPaths({dir});
    ASSERT_TRUE(added.count() > 1 || added.wait(10000));
    EXPECT_EQ(w.Model().RowCount(), 2);
}

TEST_F(MainWindow, ConvertFromWindowShowsProgressInTitle)
{
    const QString a = Media("a.avi");
    const QString b = Media("b.avi");
    TMainWindow& w = Start({a, b});
    QStringList titles;
    QObject::connect(&w, &QWidget::windowTitleChanged, [&titles](const QString& t) { titles << t; });
    const TBatchResult r = uikit::ConvertAndWait(w);
    EXPECT_EQ(r.End, beCompleted);
    EXPECT_EQ(r.Converted, 2);
    EXPECT_GT(QFileInfo(tmp.file("a.mp3")).size(), 0);
    EXPECT_GT(QFileInfo(tmp.file("b.mp3")).size(), 0);
    EXPECT_TRUE(std::any_of(titles.begin(), titles.end(), [](const QString& t) { return t.contains('%'); }))
        << titles.join(" | ").toStdString();
    EXPECT_EQ(w.windowTitle(), kAppTitle);
    EXPECT_TRUE(w.Actions().actConvert->isEnabled()); // enabled again after the batch
    EXPECT_TRUE(w.View().isEnabled());
}

// Convert starts the batch and returns: while ffmpeg runs, the program's
// own event loop (level 1, no loop inside it) serves timers and paints the
// window, and a click of Abort goes through at once.
TEST_F(MainWindow, TheEventLoopIsNotNestedDuringABatch)
{
    const QString longAudio = tmp.file("long.avi");
    ASSERT_TRUE(testenv::MakeMedia(longAudio, {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=300",
                                               "-ac", "1", "-c:a", "pcm_s16le"}));
    TMainWindow& w = Start({longAudio});
    w.show();
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    w.View().viewport()->installEventFilter(&counter);

    w.actConvertExecute();
    ASSERT_TRUE(w.BatchRunning()); // returned while the batch runs
    EXPECT_EQ(QThread::currentThread()->loopLevel(), 0);

    int levelWhileConverting = -1;
    int paintsWhileConverting = 0;
    std::optional<TBatchResult> result;
    QObject::connect(&w, &TMainWindow::batchFinished, [&](const TBatchResult& r) { result = r; });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (levelWhileConverting < 0 && session->Context().Batch.Running() && !testenv::LiveChildren().empty()) {
            levelWhileConverting = QThread::currentThread()->loopLevel();
            w.View().viewport()->update();
            counter.paints = 0;
            QTimer::singleShot(300, &w, [&] {
                paintsWhileConverting = counter.paints;
                w.findChild<QPushButton*>("btnAbort")->click();
            });
        }
    });
    tick.start(5);
    QEventLoop loop; // the test's stand-in for the program's own loop
    QObject::connect(&w, &TMainWindow::batchFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (!result)
        loop.exec();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(levelWhileConverting, 1);
    EXPECT_GT(paintsWhileConverting, 0);
    EXPECT_EQ(result->End, beAborted);
    EXPECT_FALSE(w.BatchRunning());
}

TEST_F(MainWindow, BatchEndInTheTrayIsAnnouncedAndTheNoticeBringsTheWindowBack)
{
    struct FakeNotifier : INotifier {
        QStringList sent;
        bool Notify(const QString& summary, const QString& body) override
        {
            sent << summary + ": " + body;
            return true;
        }
    } notifier;
    TMainWindow& w = Start({Media("a.avi")});
    w.BatchEndNotice().SetNotifier(&notifier);
    w.SetTrayAvailable([] { return true; }); // as on a desktop with a tray
    w.Actions().actMinimizeToTray->trigger();
    ASSERT_FALSE(w.isVisible());
    ASSERT_EQ(uikit::ConvertAndWait(w).Converted, 1);
    EXPECT_EQ(notifier.sent, QStringList{"Varnello: 1 converted, 0 failed"});
    w.BatchEndNotice().Clicked();
    EXPECT_TRUE(w.isVisible());
    TAppStrings german;
    ASSERT_TRUE(german.LoadFromFile(QStringLiteral(VARNELLO_SOURCE_DIR "/lang/German.ini")));
    EXPECT_EQ(BatchEndNoticeText(german, 2, 1), "2 konvertiert, 1 fehlgeschlagen");
}

TEST_F(MainWindow, CloseDuringBatchEndsAfterItWithoutSaving)
{
    const QString a = Media("a.avi");
    const QString b = Media("b.avi");
    TMainWindow& w = Start({a, b});
    bool closedWhileRunning = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (session->Context().Batch.Running() && !closedWhileRunning) {
            closedWhileRunning = true;
            w.close();
        }
    });
    poll.start(10);
    const TBatchResult r = uikit::ConvertAndWait(w);
    ASSERT_TRUE(closedWhileRunning);
    EXPECT_EQ(r.Converted, 2); // the remaining file is still converted
    EXPECT_TRUE(w.EndAfterBatch());
    EXPECT_FALSE(QFileInfo::exists(Paths().IniName));
    EXPECT_FALSE(QFileInfo::exists(Paths().LastProfileFile));
}

TEST_F(MainWindow, CloseSavesSettingsAndColumns)
{
    TMainWindow& w = Start();
    Combo("cbOutputExists")->setCurrentIndex(1);
    w.View().SetColumnVisible(colStatus, false);
    ASSERT_TRUE(w.close());
    EXPECT_TRUE(w.CloseFinished());
    TMainSettings s = DefaultMainSettings();
    TAppParams ap = Paths();
    ASSERT_TRUE(LoadSettingsFromIni(s, ap));
    EXPECT_EQ(s.Output.cbOutputExists.ItemIndex, 1);
    const auto status = std::find_if(s.List.Columns.begin(), s.List.Columns.end(),
                                     [](const TColumnInfo& c) { return c.Name == "colStatus"; });
    ASSERT_NE(status, s.List.Columns.end());
    EXPECT_FALSE(status->Visible);
    EXPECT_TRUE(QFileInfo::exists(ap.LastProfileFile));
}

// Files are listed at once and analysed in the background; closing the
// window meanwhile gives the analyses up, ends without waiting for them all,
// and saves as every close does.
TEST_F(MainWindow, CloseDuringBackgroundAnalysisEndsCleanlyAndSaves)
{
    TMainWindow& w = Start();
    session->Context().AppParams.FileAnalysis = faFull;
    std::atomic<int> analysed{0};
    w.Model().SetRowAnalyzer([&analysed](const QString&) {
        QThread::msleep(50);
        ++analysed;
        return TRowAnalysis{};
    });
    const QString dir = tmp.mkdir("many");
    const QString first = Media("many/f000.avi");
    QStringList files{first};
    for (int i = 1; i < 200; ++i) {
        const QString f = dir + QString("/f%1.avi").arg(i, 3, 10, QChar('0'));
        ASSERT_TRUE(QFile::link(first, f) || QFile::copy(first, f));
        files << f;
    }
    w.AddDroppedPaths(files);
    ASSERT_EQ(w.Model().RowCount(), 200);
    EXPECT_GT(w.Model().PendingAnalysisCount(), 100);
    EXPECT_TRUE(w.Actions().actConvert->isEnabled());
    // The status bar counts, no dialog.
    EXPECT_EQ(w.findChild<QLabel*>("lblStatus")->text(), "Analysing 0 of 200");

    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(w.close());
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_TRUE(w.CloseFinished());
    EXPECT_LT(analysed.load(), 200); // the queued ones were given up
    const int afterClose = analysed.load();
    QThread::msleep(150);
    EXPECT_EQ(analysed.load(), afterClose); // and nothing runs on
    EXPECT_TRUE(QFileInfo::exists(Paths().IniName));
    EXPECT_TRUE(QFileInfo::exists(Paths().LastProfileFile));
}

// Painting: a selected row is drawn in the selection colour of the list, an
// unchecked one in the unchecked colour, whatever else is selected.
TEST_F(MainWindow, SelectedRowsArePaintedInTheSelectionColours)
{
    const QString a = Media("a.avi");
    const QString b = Media("b.avi");
    const QString c = Media("c.avi");
    TMainWindow& w = Start({a, b, c});
    w.Model().EnsureAnalysed();
    TFileListView& view = w.View();
    TFileListDelegate* d = view.Delegate();
    d->Colors.InactiveSelection = RgbToColor(40, 90, 200);
    d->Colors.MultiSelection = RgbToColor(40, 200, 90);
    d->Colors.Selection = RgbToColor(200, 40, 90);
    d->Colors.UncheckedRow = RgbToColor(220, 220, 100);
    w.Model().SetChecked(2, false);
    w.show();
    view.resize(600, 200);
    view.setColumnWidth(colSize, 80);
    view.clearFocus(); // the unfocused grid's colours first

    // A point inside the Size cell of a row, left of its centred text.
    auto colourAt = [&](const QImage& img, int row) {
        const QRect cell = view.visualRect(w.Model().index(row, colSize));
        const QPoint p = view.viewport()->mapTo(&view, cell.topLeft() + QPoint(3, cell.height() / 2));
        return img.pixelColor(p);
    };
    const QColor inactive = PaletteColor(ChangeColorBrightness(d->Colors.InactiveSelection, 10, false), view.palette());
    const QColor unchecked = PaletteColor(d->Colors.UncheckedRow, view.palette());

    view.selectRow(0);
    QImage img = view.grab().toImage();
    EXPECT_EQ(colourAt(img, 0), inactive);
    EXPECT_NE(colourAt(img, 1), inactive);
    EXPECT_EQ(colourAt(img, 2), unchecked);

    view.selectAll();
    EXPECT_TRUE(view.SeveralRowsSelected());
    img = view.grab().toImage();
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(colourAt(img, r), inactive) << r;

    // Focused in the active window (where the platform activates windows):
    // one row in the selection colour, several in the multi-selection colour.
    w.activateWindow();
    view.setFocus();
    QCoreApplication::processEvents();
    view.resize(600, 200); // the window's layout may have sized the grid anew
    view.setColumnWidth(colSize, 80);
    if (view.hasFocus() && view.isActiveWindow()) {
        img = view.grab().toImage();
        EXPECT_EQ(colourAt(img, 1),
                  PaletteColor(ChangeColorBrightness(d->Colors.MultiSelection, 10, false), view.palette()));
        view.selectRow(1);
        img = view.grab().toImage();
        EXPECT_EQ(colourAt(img, 1), PaletteColor(d->Colors.Selection, view.palette()));
    }
    view.clearSelection();
    EXPECT_FALSE(view.SeveralRowsSelected());
    img = view.grab().toImage();
    EXPECT_EQ(colourAt(img, 2), unchecked);
    EXPECT_EQ(view.SelectedRows(), QList<int>{});
}

// Without a tray (GNOME without an extension, a bare X server) the window
// is minimised: it can always be brought back.
TEST_F(MainWindow, MinimizeToTrayWithoutATrayMinimises)
{
    TMainWindow& w = Start();
    w.SetTrayAvailable([] { return false; });
    w.show();
    w.Actions().actMinimizeToTray->trigger();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.windowState() & Qt::WindowMinimized);
    auto* tray = w.findChild<QSystemTrayIcon*>("ti");
    ASSERT_NE(tray, nullptr);
    EXPECT_FALSE(tray->isVisible());
}

// Selecting a file with two audio streams lists both; the second one chosen
// is the one converted.
TEST_F(MainWindow, AudioTrackChoiceListsTheStreamsAndConvertsTheChosenOne)
{
    const QString two = Media("two.avi", "mp4_two_audio");
    TMainWindow& w = Start({two});
    ASSERT_EQ(w.Model().RowCount(), 1);
    QComboBox* tracks = Combo("cbAudioTrackNo");
    EXPECT_EQ(tracks->count(), 2); // the automatic entry and "All audio tracks"
    // The streams are read on a worker; the window goes on meanwhile.
    QSignalSpy shown(&w, &TMainWindow::audioTracksShown);
    w.View().selectRow(0);
    ASSERT_TRUE(shown.count() > 0 || shown.wait(20000));
    ASSERT_EQ(tracks->count(), 4);
    EXPECT_EQ(tracks->itemText(0), "Auto (first audio track)");
    EXPECT_TRUE(tracks->itemText(1).startsWith("1: ")) << tracks->itemText(1).toStdString();
    EXPECT_TRUE(tracks->itemText(2).startsWith("2: AC-3")) << tracks->itemText(2).toStdString();
    EXPECT_EQ(tracks->itemText(3), "All audio tracks");
    tracks->setCurrentIndex(2);
    Combo("cbOutputFormat")->setCurrentIndex(2); // the original stream, unchanged

    // Another language keeps the streams and the choice.
    w.SetLang();
    EXPECT_EQ(tracks->count(), 4);
    EXPECT_EQ(tracks->currentIndex(), 2);

    const TBatchResult r = uikit::ConvertAndWait(w);
    ASSERT_EQ(r.Converted, 1);
    QStringList outputs = QDir(tmp.path()).entryList({"two.*"}, QDir::Files);
    outputs.removeAll("two.avi");
    ASSERT_EQ(outputs.size(), 1) << outputs.join(",").toStdString();
    QProcess probe;
    probe.start(testenv::ToolOnPath("ffprobe"), {"-v", "error", "-select_streams", "a", "-show_entries",
                                                 "stream=codec_name", "-of", "csv=p=0", tmp.file(outputs.first())});
    ASSERT_TRUE(probe.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), "ac3");

    // "All audio tracks": one output per stream, the choice kept through a
    // change of language.
    QFile::remove(tmp.file(outputs.first()));
    tracks->setCurrentIndex(3);
    w.SetLang();
    EXPECT_EQ(tracks->currentIndex(), 3);
    EXPECT_EQ(uikit::ConvertAndWait(w).Converted, 2);
    EXPECT_EQ(QDir(tmp.path()).entryList({"two - *"}, QDir::Files, QDir::Name),
              (QStringList{"two - 1 - eng.m4a", "two - 2 - ger.ac3"}));
}

// A switch value that cannot be used is named in a box; the line after it
// says nothing was converted only where a conversion was asked for.
TEST_F(MainWindow, UnusableSwitchValueAtAWindowStart)
{
    const struct {
        QStringList args;
        QString box;
    } cases[] = {
        {{"-FFPLAY=/nonexistent"},
         "Varnello: cannot use \"-FFPLAY=/nonexistent\": no such file\n"
         "Varnello: the switch values above were not used (see --help).\n"},
        {{"-AUTOCONVERT", "-FFPLAY=/nonexistent"},
         "Varnello: cannot use \"-FFPLAY=/nonexistent\": no such file\n"
         "Varnello: nothing was converted (see --help).\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        Start(c.args).show();
        QString shown;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        poll.start(10);
        EXPECT_FALSE(session->RunCommandLineBatch().has_value());
        QElapsedTimer clock;
        clock.start();
        while (shown.isEmpty() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(shown, c.box);
        EXPECT_FALSE(session->Window().BatchRunning());
    }
}

// The output folder box offers the directory list from the start.
TEST_F(MainWindow, OutputFolderListIsFilledAtStartUp)
{
    TAppParams ap = Paths();
    ap.ArrListOutputDirectories = {{true, "/srv/music"}, {false, "/srv/off"}, {true, "/home/me/out"}};
    ASSERT_TRUE(SaveListFiles(ap));
    Start();
    QComboBox* dirs = Combo("cbOutDir");
    ASSERT_EQ(dirs->count(), 2);
    EXPECT_EQ(dirs->itemText(0), "/srv/music");
    EXPECT_EQ(dirs->itemText(1), "/home/me/out");
}

// Space checks or unchecks the selected rows; Tab leaves the list.
TEST_F(MainWindow, ListKeys)
{
    TMainWindow& w = Start({Media("a.avi"), Media("b.avi"), Media("c.avi")});
    w.show();
    QApplication::setActiveWindow(&w);
    TFileListView& view = w.View();
    view.setFocus();
    view.selectionModel()->setCurrentIndex(w.Model().index(0, colFileName), QItemSelectionModel::NoUpdate);
    view.selectRow(0);
    view.selectionModel()->select(w.Model().index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_FALSE(w.Model().IsChecked(0));
    EXPECT_FALSE(w.Model().IsChecked(1));
    EXPECT_TRUE(w.Model().IsChecked(2));
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_TRUE(w.Model().IsChecked(0));
    EXPECT_TRUE(w.Model().IsChecked(1));

    ASSERT_TRUE(view.hasFocus());
    QTest::keyClick(&view, Qt::Key_Tab);
    EXPECT_FALSE(view.hasFocus());
    EXPECT_EQ(view.currentIndex().row(), 0);
}

// The mouse wheel over a setting the user is not working with scrolls the
// panel and leaves the setting alone.
TEST_F(MainWindow, WheelChangesOnlyTheFocusedSetting)
{
    TMainWindow& w = Start();
    w.show();
    QApplication::setActiveWindow(&w);
    w.Actions().actPanels_ShowAudio->trigger();
    QComboBox* sampling = Combo("cbAudioSampling");
    ASSERT_EQ(sampling->currentIndex(), 0);
    const auto turn = [](QWidget* target) {
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &wheel);
    };
    turn(sampling);
    EXPECT_EQ(sampling->currentIndex(), 0);
    EXPECT_NE(sampling->focusPolicy(), Qt::WheelFocus);
    sampling->setFocus();
    ASSERT_TRUE(sampling->hasFocus());
    turn(sampling);
    EXPECT_EQ(sampling->currentIndex(), 1);
}

// With the metadata panel open, every control of the settings column has
// the room it needs, at the default size and at the smallest one, with one
// settings panel open and with all of them; at the default size the
// metadata fields fit too, without scrolling sideways.
TEST_F(MainWindow, SettingsColumnIsNeverCutOff)
{
    TMainWindow& w = Start();
    w.MetadataPanel().SetExpanded(true);
    w.show();
    for (const bool allOpen : {false, true}) {
        w.Actions().actPanelsExpand->setEnabled(true);
        (allOpen ? w.Actions().actPanelsExpand : w.Actions().actPanels_ShowOutput)->trigger();
        for (const QSize size : {QSize(1024, 722), QSize(kMainWindowMinWidth, kMainWindowMinHeight)}) {
            w.resize(size);
            QCoreApplication::processEvents();
            ASSERT_TRUE(w.MetadataPanel().isVisible());
            TSettingsPanel& panel = w.SettingsPanel();
            const int right = panel.mapTo(&w, QPoint(panel.width(), 0)).x();
            EXPECT_LE(right, w.width()) << size.width();
            auto* column = panel.findChild<QScrollArea*>();
            ASSERT_NE(column, nullptr);
            uikit::ExpectWhole(column->viewport(), std::to_string(size.width()));
            if (size.width() >= 1024) {
                auto* fields = w.MetadataPanel().findChild<QScrollArea*>("fpTag_scroll");
                ASSERT_NE(fields, nullptr);
                EXPECT_FALSE(fields->horizontalScrollBar()->isVisible());
                uikit::ExpectWhole(fields->viewport(), std::to_string(size.width()));
            }
        }
    }
}

// A list name typed without ".lst": the dialog asks about the file it will
// really write, and "No" leaves that file alone.
TEST_F(MainWindow, SavingAListAsksAboutTheNameWithItsExtension)
{
    TMainWindow& w = Start({Media("a.avi")});
    w.show();
    const QString existing = tmp.write("mylist.lst", "keep\r\n");
    QString question;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(tmp.file("mylist"));
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                question = box->text();
                box->button(QMessageBox::No)->click();
            }
            QTimer::singleShot(0, [] {
                if (auto* still = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
                    still->reject();
            });
        });
        QMetaObject::invokeMethod(dialog, "accept");
    });
    w.Actions().actSaveFileList->trigger();
    EXPECT_TRUE(question.contains("mylist.lst")) << question.toStdString();
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep\r\n");
}

// An installed program gives the user's profiles folder the shipped
// profiles once, also where the folder was there before (an earlier
// version's last session); a profile the user chooses in the list is loaded
// at once, and one the user deleted does not come back.
TEST_F(MainWindow, ShippedProfilesAreGivenOnceAndLoadWhenChosen)
{
    testenv::EnvGuard xdg("XDG_CONFIG_HOME", QFile::encodeName(tmp.file("cfg")));
    const QString bin = tmp.mkdir("usr/bin");
    const QString shipped = tmp.mkdir("usr/share/varnello/profiles");
    const QStringList names = QDir(VARNELLO_SOURCE_DIR "/profiles").entryList({"*.ini"}, QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names)
        ASSERT_TRUE(QFile::copy(VARNELLO_SOURCE_DIR "/profiles/" + name, shipped + "/" + name));
    const QString userProfiles = tmp.file("cfg/Varnello/profiles");
    tmp.write("cfg/Varnello/profiles/__Last.ini", "[MAIN]\r\nAppName=Varnello\r\nAppVer=1.3\r\n");

    const auto start = [this, &bin]() -> TMainWindow& {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        session = std::make_unique<TWindowSession>();
        session->Start({{}, bin, QLocale::English});
        return session->Window();
    };
    TMainWindow& w = start();
    QComboBox* box = Combo("cbProfileNew");
    ASSERT_EQ(box->count(), 2 + names.size());
    const int speech = box->findText("Opus 48 kbit/s, speech: mono, even loudness");
    ASSERT_GE(speech, 2);
    EXPECT_EQ(w.Settings().Encoder.OutputFormat, TOutputFormat::MP3);

    // Chosen with the keyboard, as from the list: no "<-- Load" needed.
    box->setCurrentIndex(speech - 1);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentIndex(), speech);
    const TEncoderSettings& e = w.Settings().Encoder;
    EXPECT_EQ(e.OutputFormat, TOutputFormat::Opus);
    EXPECT_EQ(e.OpusBitrate, 48);
    EXPECT_EQ(e.AudioChannels, TAutoNumber::Of(1));
    EXPECT_TRUE(e.NormalizeLoudness);
    EXPECT_EQ(Combo("cbOutputFormat")->currentIndex(), int(TOutputFormat::Opus));
    // The window's own selection loads nothing.
    box->setCurrentIndex(1);
    EXPECT_EQ(w.Settings().Encoder.OutputFormat, TOutputFormat::Opus);

    ASSERT_TRUE(w.close());
    ASSERT_TRUE(QFile::remove(userProfiles + "/MP3-320.ini"));
    start();
    EXPECT_EQ(Combo("cbProfileNew")->count(), 2 + names.size() - 1);
    EXPECT_FALSE(QFileInfo::exists(userProfiles + "/MP3-320.ini"));
    ASSERT_TRUE(session->Window().close());
}

// The "Info" button beside the MP3 bitrate opens the text about bitrates with
// the desktop's program; without the file it cannot be pressed.
TEST_F(MainWindow, BitrateInfoButtonOpensTheBitratesText)
{
    for (const bool exists : {true, false}) {
        SCOPED_TRACE(exists);
        const QString file = Paths().AudioBitratesFile;
        if (exists)
            tmp.write("prog/data/audio_bitrates.txt", "MP3 bitrates");
        else
            QFile::remove(file);
        TMainWindow& w = Start();
        auto* panel = w.findChild<TSettingsPanel*>();
        auto* button = w.findChild<QToolButton*>("btnAudioBitrateInfo");
        ASSERT_TRUE(panel && button);
        QStringList opened;
        panel->OpenPath = [&opened](const QString& path) { opened << path; };
        EXPECT_EQ(button->text(), "Info");
        EXPECT_EQ(button->isEnabled(), exists);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(opened, exists ? QStringList{file} : QStringList{});
        ASSERT_TRUE(w.close());
    }
}

// The closed profile box shows its entry's colours (the native look: white
// on dark grey).
TEST_F(MainWindow, ProfileBoxInItsEntrysColours)
{
    Start();
    QComboBox* box = Combo("cbProfileNew");
    ASSERT_GE(box->count(), 2);
    EXPECT_EQ(box->palette().color(QPalette::Button), QColor(91, 91, 91));
    EXPECT_EQ(box->palette().color(QPalette::ButtonText), QColor(Qt::white));
}

TEST_F(MainWindow, SettingsPanelFolding)
{
    TMainWindow& w = Start();
    w.show();
    QCoreApplication::processEvents();
    TSettingsPanel& panel = w.SettingsPanel();
    const int openWidth = panel.width();
    QAction* expander = w.Actions().actShowHideSettingsPanel;
    EXPECT_EQ(expander->toolTip(), "Hide settings panel");
    expander->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel.IsCollapsed());
    EXPECT_EQ(expander->text(), "<<");
    EXPECT_EQ(expander->toolTip(), "Show settings panel");
    // A narrow strip; the list takes the rest.
    EXPECT_EQ(panel.width(), 24);
    auto* splitter = w.findChild<QSplitter*>("spMain");
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->widget(0)->width() + splitter->handleWidth() + panel.width(), splitter->width());
    expander->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.width(), openWidth);
    EXPECT_EQ(expander->toolTip(), "Hide settings panel");
    expander->trigger();
    w.Actions().actPanels_ShowAudio->trigger(); // shows the column with only the audio panel open
    EXPECT_FALSE(panel.IsCollapsed());
    EXPECT_EQ(w.Actions().actPanels_ShowAudio->shortcut(), QKeySequence("Shift+Ctrl+3"));
    const char* names[] = {"fpOutput", "fpProfile", "fpAudio", "fpAdditional"};
    for (const char* n : names)
        EXPECT_EQ(w.findChild<TCollapsiblePanel*>(n)->IsExpanded(), QByteArray(n) == "fpAudio") << n;
}

// An add scrolls the list to its end, where the last row shows whole, also
// when rows are added to a list that is already scrolled. (That the row
// numbers beside the rows are painted at their rows shows only on a real
// display, in the screenshots.)
TEST_F(MainWindow, AnAddScrollsToTheLastRow)
{
    const QString many = tmp.mkdir("many");
    const QString more = tmp.mkdir("more");
    for (int i = 0; i < 40; ++i)
        QFile::copy(testenv::SharedMedia("avi_mp3"), many + QString("/f%1.avi").arg(i, 2, 10, QChar('0')));
    for (int i = 0; i < 7; ++i)
        QFile::copy(testenv::SharedMedia("avi_mp3"), more + QString("/g%1.avi").arg(i));
    TMainWindow& w = Start();
    session->Context().AppParams.DragAcceptDirectories = true;
    w.resize(1024, 722);
    w.show();
    QCoreApplication::processEvents();
    TFileListView& v = w.View();
    for (const QString& dir : {many, more}) {
        QSignalSpy added(&w, &TMainWindow::addFinished);
        w.AddDroppedPaths({dir});
        ASSERT_TRUE(added.count() > 0 || added.wait(10000));
        QCoreApplication::processEvents();
        const int last = w.Model().RowCount() - 1;
        ASSERT_GT(last, 20);
        EXPECT_EQ(v.verticalScrollBar()->value(), v.verticalScrollBar()->maximum());
        EXPECT_EQ(v.rowViewportPosition(last) + v.rowHeight(last), v.viewport()->height());
    }
}

// Files the type filter keeps out of a folder are explained by a note above
// the list that stays after the added rows' analyses end, until the user
// acts; its button admits them at once.
TEST_F(MainWindow, RefusedFilesNoteStaysAndAdmitsThem)
{
    const QString dir = tmp.mkdir("mixed");
    QFile::copy(testenv::SharedMedia("avi_mp3"), dir + "/a.avi");
    QFile::copy(testenv::SharedMedia("avi_mp3"), dir + "/b.mp4");
    QFile::copy(testenv::SharedMedia("avi_mp3"), dir + "/c.mkv");
    tmp.write("mixed/notes.txt", "x");
    TMainWindow& w = Start();
    session->Context().AppParams.DragAcceptDirectories = true;
    ASSERT_FALSE(session->Context().AppParams.AcceptAllMediaFiles);
    w.show();
    auto* note = w.findChild<QWidget*>("pnRefusedNote");
    auto* text = w.findChild<QLabel*>("lblRefusedNote");
    auto* admit = w.findChild<QPushButton*>("btnAdmitRefused");
    auto* status = w.findChild<QLabel*>("lblStatus");
    ASSERT_TRUE(note && text && admit && status);
    EXPECT_TRUE(note->isHidden());

    QSignalSpy added(&w, &TMainWindow::addFinished);
    w.AddDroppedPaths({dir});
    ASSERT_TRUE(added.count() > 0 || added.wait(10000));
    ASSERT_EQ(w.Model().RowCount(), 1);
    // The analysis of the admitted row ends ("Ready"); the note stays.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Model().AnalysisPending(); }, 20000));
    QTest::qWait(600);
    EXPECT_EQ(status->text(), "Ready");
    EXPECT_FALSE(note->isHidden());
    EXPECT_TRUE(text->text().startsWith("2 file(s) not added: only AVI files are taken.")) << qPrintable(text->text());
    EXPECT_FALSE(admit->isHidden());
    EXPECT_EQ(admit->text(), "Accept all media files and add them");

    admit->click();
    EXPECT_TRUE(session->Context().AppParams.AcceptAllMediaFiles);
    QStringList names;
    for (int r = 0; r < w.Model().RowCount(); ++r)
        names << QFileInfo(w.Model().GetNgFullFileName(r)).fileName();
    EXPECT_EQ(names, (QStringList{"a.avi", "b.mp4", "c.mkv"}));
    EXPECT_TRUE(note->isHidden()); // nothing is left out now

    // Files already listed are not "left out"; removing rows makes the note
    // old news.
    session->Context().AppParams.AcceptAllMediaFiles = false;
    w.AddDroppedPaths({dir});
    ASSERT_TRUE(added.count() > 1 || added.wait(10000));
    EXPECT_TRUE(note->isHidden());
    w.Model().actClearFileList();
    w.AddDroppedPaths({dir});
    ASSERT_TRUE(added.count() > 2 || added.wait(10000));
    EXPECT_FALSE(note->isHidden());
    w.Model().actClearFileList();
    EXPECT_TRUE(note->isHidden());
}

// Files opened with the program ("Open with", the command line) are taken
// when they are any media file; what is no media file is named in the note,
// which the user can put away.
TEST_F(MainWindow, FilesOpenedWithTheProgramAreTakenWhenTheyAreMedia)
{
    const QString avi = Media("holiday.avi");
    const QString mp4 = Media("birthday.mp4");
    const QString text = tmp.write("notes.txt", "x");
    TMainWindow& w = Start({avi, mp4, text});
    w.show();
    ASSERT_EQ(w.Model().RowCount(), 2);
    EXPECT_FALSE(session->Context().AppParams.AcceptAllMediaFiles);
    auto* note = w.findChild<QWidget*>("pnRefusedNote");
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isHidden());
    EXPECT_EQ(w.findChild<QLabel*>("lblRefusedNote")->text(),
              "1 file(s) not added: they are not video or audio files.");
    EXPECT_TRUE(w.findChild<QPushButton*>("btnAdmitRefused")->isHidden()); // nothing to admit
    w.findChild<QAbstractButton*>("btnDismissRefused")->click();
    EXPECT_TRUE(note->isHidden());
}

// At the size a first start opens with, every column of the list shows
// whole: none reaches past the list's right edge, also once the files'
// facts and totals are in.
TEST_F(MainWindow, DefaultColumnsFitTheDefaultWindow)
{
    TMainWindow& w = Start({Media("a.avi"), Media("b.avi"), Media("c.avi")});
    w.resize(1024, 722); // the offscreen screen is smaller than the default size
    w.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Model().AnalysisPending(); }, 20000));
    QCoreApplication::processEvents();
    const TFileListView& v = w.View();
    int shown = 0;
    for (int c = 0; c < colCount; ++c) {
        if (v.isColumnHidden(c))
            continue;
        ++shown;
        EXPECT_LE(v.columnViewportPosition(c) + v.columnWidth(c), v.viewport()->width())
            << qPrintable(ColumnName(TFileListColumn(c))) << " in " << v.viewport()->width();
    }
    EXPECT_GE(shown, 10);
    // The scroll bar follows the columns once the view has laid them out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !v.horizontalScrollBar()->isVisible(); }, 5000));
}

// Outside the custom mode the greyed folder box shows the folder the chosen
// mode writes to; the custom folder comes back with the custom mode and is
// what is saved meanwhile.
TEST_F(MainWindow, GreyedOutputFolderShowsWhereTheModeWrites)
{
    const QString home = tmp.mkdir("home");
    testenv::EnvGuard homeGuard("HOME", QFile::encodeName(home));
    testenv::EnvGuard configGuard("XDG_CONFIG_HOME", QFile::encodeName(home + "/.config"));
    tmp.write("home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n");
    const QString desktop = tmp.mkdir("home/Schreibtisch");
    const QString music = tmp.mkdir("home/Musik");
    TMainWindow& w = Start();
    QComboBox* mode = Combo("cbOutDirMode");
    QComboBox* folder = Combo("cbOutDir");
    mode->setCurrentIndex(4);
    EXPECT_EQ(folder->currentText(), music); // a first start's custom folder
    folder->setEditText("/my/custom");
    const struct {
        int mode;
        QString shown;
    } cases[] = {{1, desktop}, {2, music}, {3, home}, {0, ""}, {4, "/my/custom"}};
    for (const auto& c : cases) {
        mode->setCurrentIndex(c.mode);
        EXPECT_EQ(folder->currentText(), c.shown) << c.mode;
        EXPECT_EQ(folder->isEnabled(), c.mode == 4) << c.mode;
        // "Explore..." opens it in every mode that has one folder (beside
        // each input: the selected row's, and no row is selected here).
        EXPECT_EQ(uikit::Child<QPushButton>(&w, "btnExplore")->isEnabled(), c.mode != 0) << c.mode;
        EXPECT_EQ(w.Settings().Output.cbOutDir.Text, "/my/custom") << c.mode;
    }
}

// The Help menu holds the manual, the home page, the update check and About;
// F1 opens the manual shipped with the program.
TEST_F(MainWindow, HelpOpensTheShippedManual)
{
    const QString manual = tmp.write("prog/doc/manual.html", "<!DOCTYPE html>");
    TMainWindow& w = Start();
    QMenu* help = w.findChild<QMenu*>("mnuHelp");
    ASSERT_NE(help, nullptr);
    QStringList entries;
    for (QAction* a : help->actions())
        if (!a->isSeparator())
            entries << a->objectName();
    EXPECT_EQ(entries, (QStringList{"actHelp", "actGoToHomePage", "actCheckUpdate", "actAbout"}));
    EXPECT_EQ(w.Actions().actHelp->shortcut(), QKeySequence(Qt::Key_F1));

    TUrlRecorder opened;
    QDesktopServices::setUrlHandler("file", &opened, "Open");
    w.Actions().actHelp->trigger();
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(manual)});
}

} // namespace

#include "mainwindow_test.moc"
