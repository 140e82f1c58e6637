// Windows facing what comes from outside: text from files, tags and servers
// shown as text, files that are not regular files, saves that fail, window
// sizes from a damaged settings file, and an end of the session from outside.
#include "media/ffprobe.h"
#include "media/videoinfo.h"
#include "support/ini.h"
#include "ui/dialogs/errors/formerrors.h"
#include "ui/dialogs/fileinfo/formfileinfo.h"
#include "ui/dialogs/common/varnellodialog.h"
#include "ui/dialogs/update/formcheckupdate.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/mainwindow/windowsession.h"
#include "uitestkit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {

using namespace varnello;
using namespace varnello::ui;
using uikit::Child;

// A label shows its text literally when it takes the room of every character
// of it; as markup "<h1>BIG!</h1>" would shrink to four letters.
bool ShowsLiterally(QLabel* label)
{
    label->ensurePolished();
    return label->sizeHint().width() >= label->fontMetrics().horizontalAdvance(label->text());
}

QLabel* LabelWithText(const QWidget* window, const QString& text)
{
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->text() == text)
            return l;
    ADD_FAILURE() << "no label shows " << qPrintable(text);
    return nullptr;
}

class OutsideText : public uikit::UiFixture {};

TEST_F(OutsideText, FilePropertiesShowTagsAndFactsAsText)
{
    TFormFileInfo form(ctx);
    auto info = std::make_unique<TVideoFileInfo>();
    SetVideoFileName(*info, tmp.file("<b>clip<b>.avi"));
    info->EncodedApplication = "<h1>BIG!</h1>";
    info->Format = "<font size=6 color=red>AVI</font>";
    info->NumberOfAudioStreams = 1;
    info->AudioStreams[0].Exists = true;
    info->AudioStreams[0].Codec = "<img src=\"" + tmp.file("x.png") + "\">MP3";
    info->AudioStreams[0].Language = "<i>en</i>";
    form.UpdateList(*info, 1, TFFProbe());
    form.show();
    for (const QString& text : {QString("<h1>BIG!</h1>"), QString("<font size=6 color=red>AVI</font>"),
                                "<img src=\"" + tmp.file("x.png") + "\">MP3", QString("<i>en</i>")}) {
        SCOPED_TRACE(qPrintable(text));
        QLabel* l = LabelWithText(&form, text);
        ASSERT_NE(l, nullptr);
        EXPECT_TRUE(ShowsLiterally(l));
    }
    // The name keeps its link, and its markup stays text inside it.
    EXPECT_TRUE(Child<QLabel>(&form, "lblFileName")->text().contains("&lt;b&gt;clip&lt;b&gt;.avi"));
}

// Answers every request with one fixed HTTP response.
class OneAnswerServer {
public:
    explicit OneAnswerServer(const QByteArray& body)
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this, body] {
            QTcpSocket* s = server_.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [s, body] {
                s->readAll();
                s->write("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body);
                s->disconnectFromHost();
            });
        });
    }
    QString Address() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

private:
    QTcpServer server_;
};

TEST_F(OutsideText, UpdateAnswerIsShownAsText)
{
    const QByteArray version = "1.5<font size=6 color=red>NEW</font>";
    OneAnswerServer server("[VersionInfo]\r\nLastVersion=" + version + "\r\n");
    TFormCheckUpdate form(ctx);
    form.Checker().SetServer(server.Address());
    form.show();
    QEventLoop loop;
    QObject::connect(&form.Checker(), &TUpdateChecker::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    Child<QPushButton>(&form, "btnCheckNow")->click();
    loop.exec();
    QLabel* latest = Child<QLabel>(&form, "lblLatestVersionValue");
    EXPECT_EQ(latest->text(), QString::fromLatin1(version));
    EXPECT_TRUE(ShowsLiterally(latest));
}

// A FIFO is not analysed (that could block); the window says what it is.
TEST_F(OutsideText, FilePropertiesRefuseAFifo)
{
    testenv::Fifo fifo(tmp.file("pipe.avi"));
    ASSERT_TRUE(fifo.ok());
    TFormFileInfo form(ctx);
    form.ShowFile(fifo.path());
    EXPECT_EQ(Child<QPlainTextEdit>(&form, "meMediaInfo")->toPlainText(), fifo.path() + ": not a regular file");
}

// A save that fails says why and leaves the old file as it was.
TEST_F(OutsideText, FailedSavesSayWhyAndKeepTheOldFile)
{
    TFormFileInfo info(ctx);
    TFormErrors errors(ctx);
    QStringList said;
    info.SaveFailed = [&](const QString& m) { said << m; };
    errors.SaveFailed = [&](const QString& m) { said << m; };

    // Nothing can be created in /proc, not even by root.
    EXPECT_FALSE(info.SaveReport("/proc/varnello_info.txt"));
    EXPECT_FALSE(errors.SaveLog("/proc/varnello.log"));
    ASSERT_EQ(said.size(), 2);
    EXPECT_TRUE(said[0].startsWith("Cannot save \"/proc/varnello_info.txt\": ")) << qPrintable(said[0]);
    EXPECT_TRUE(said[1].startsWith("Cannot save \"/proc/varnello.log\": ")) << qPrintable(said[1]);
    for (const QString& m : said)
        EXPECT_GT(m.size(), m.indexOf("\": ") + 4) << qPrintable(m); // a reason follows

    // A read-only folder: the old file stays whole.
    const QString folder = tmp.mkdir("ro");
    const QString old = tmp.write("ro/report.txt", "old report");
    said.clear();
    {
        testenv::ReadOnlyFolder readOnly(folder);
        if (!readOnly.ok())
            GTEST_SKIP() << qPrintable(readOnly.why());
        EXPECT_FALSE(errors.SaveLog(old));
    }
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith("Cannot save \"" + old + "\": ")) << qPrintable(said[0]);
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "old report");
}

class Session : public ::testing::Test {
protected:
    testenv::TempDir tmp;
    QString prog = tmp.mkdir("prog");
    std::unique_ptr<TWindowSession> session;

    TMainWindow& Start(const QStringList& args = {})
    {
        session = std::make_unique<TWindowSession>();
        session->Start({args, prog, QLocale::English});
        return session->Window();
    }
};

// A size far beyond the screen, or a place off its edge, in the settings
// file: the window, frame included, lies on the screen's available area, and
// the close saves that placement, not the file's.
TEST_F(Session, RestoredWindowFitsTheScreen)
{
    struct Case {
        const char* name;
        QByteArray placement;
    } cases[] = {
        {"far too big", "Left=0\r\nWidth=100000\r\nHeight=100000"},
        {"hanging over the bottom right corner", "Left=500\r\nTop=500\r\nWidth=700\r\nHeight=400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tmp.write("prog/Varnello.ini", "[MAIN]\r\n" + c.placement + "\r\n");
        TMainWindow& w = Start();
        const QRect area = w.screen()->availableGeometry();
        const QRect frame = w.frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height();
        w.EndSession();
        ASSERT_TRUE(w.CloseFinished());
        TIniFile ini;
        ASSERT_TRUE(ini.LoadFromFile(prog + "/Varnello.ini"));
        const QRect saved(ini.ReadInteger("MAIN", "Left", -1), ini.ReadInteger("MAIN", "Top", -1),
                          ini.ReadInteger("MAIN", "Width", -1), ini.ReadInteger("MAIN", "Height", -1));
        EXPECT_TRUE(area.contains(saved)) << saved.x() << "," << saved.y() << " " << saved.width() << "x"
                                          << saved.height();
    }
}

// The end of the session from outside closes the window as the user would:
// the settings and the last session's profile are saved.
TEST_F(Session, EndSessionSavesLikeAClose)
{
    TMainWindow& w = Start();
    ASSERT_FALSE(QFileInfo::exists(prog + "/Varnello.ini"));
    w.EndSession();
    EXPECT_TRUE(w.CloseFinished());
    EXPECT_TRUE(QFileInfo::exists(prog + "/Varnello.ini"));
    EXPECT_TRUE(QFileInfo::exists(prog + "/profiles/__Last.ini"));
}

// A signal that ends the session while dialogs stand open (a save dialog
// left open, a question over it): each is turned down as Cancel would, its
// caller does not go on as if it had been answered, and the window then
// closes and saves as a close does.
TEST_F(Session, TerminationClosesOpenDialogsThenTheWindow)
{
    struct Case {
        const char* name;
        int signal;
        bool question; // a question box over the save dialog
    } cases[] = {
        {"SIGTERM, a save dialog", SIGTERM, false},
        {"SIGHUP, a question over a save dialog", SIGHUP, true},
        {"SIGINT, a save dialog", SIGINT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(prog + "/Varnello.ini");
        TMainWindow& w = Start();
        TTerminationSignals termination;
        EndSessionOnRequest(termination, w);

        // What each dialog's caller got back, innermost first.
        QStringList answers;
        QTimer::singleShot(0, &w, [&] {
            if (c.question)
                QTimer::singleShot(0, &w, [&] {
                    QMessageBox box(QMessageBox::Question, "Replace", "Replace the file?",
                                    QMessageBox::Yes | QMessageBox::No, &w);
                    answers << (box.exec() == QMessageBox::Yes ? "replace" : "keep");
                });
            const QString name = AskSaveFileName(&w, "Save", prog, "Lists (*.lst)", "lst");
            answers << (name.isEmpty() ? "cancelled" : name);
        });
        // The signal comes once the innermost dialog is up; a dialog still
        // open long after it is turned down here so that the test ends.
        bool raised = false, rescued = false;
        QTimer watch;
        QElapsedTimer clock;
        clock.start();
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            const bool innermost = c.question ? qobject_cast<QMessageBox*>(modal) != nullptr : qobject_cast<QFileDialog*>(modal) != nullptr;
            if (!raised && innermost) {
                raised = true;
                ::raise(c.signal);
            } else if (modal && clock.elapsed() > 10000) {
                rescued = true;
                modal->hide();
            }
        });
        watch.start(10);
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.CloseFinished() && answers.size() == (c.question ? 2 : 1); }, 20000));
        watch.stop();
        EXPECT_TRUE(raised);
        EXPECT_FALSE(rescued);
        EXPECT_EQ(answers, c.question ? QStringList({"keep", "cancelled"}) : QStringList({"cancelled"}));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(w.CloseFinished());
        EXPECT_TRUE(QFileInfo::exists(prog + "/Varnello.ini"));
    }
}

// SIGINT, SIGTERM and SIGHUP reach the event loop as a signal instead of
// ending the process; the previous handling comes back afterwards.
TEST(TerminationSignals, ArriveOnTheEventLoop)
{
    struct sigaction before {};
    ::sigaction(SIGTERM, nullptr, &before);
    {
        TTerminationSignals termination;
        QList<int> received;
        QEventLoop loop;
        QObject::connect(&termination, &TTerminationSignals::Received, [&](int n) {
            received << n;
            if (received.size() == 3)
                loop.quit();
        });
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        ::raise(SIGTERM);
        ::raise(SIGHUP);
        ::raise(SIGINT);
        loop.exec();
        EXPECT_EQ(received, QList<int>({SIGTERM, SIGHUP, SIGINT}));
    }
    struct sigaction after {};
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

} // namespace
