// The update window against a loopback server: the answer's message, colours
// and download button, and a server that is not there.
#include "ui/dialogs/update/formcheckupdate.h"
#include "uitestkit.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

using namespace varnello;
using uikit::Child;

// Answers every request with one fixed HTTP response.
class OneAnswerServer {
public:
    // Starts listening at construction on a local port the system picks. The body is copied into
    // each handler, so it lives as long as the server.
    explicit OneAnswerServer(const QByteArray& body)
    {
        server_.listen(QHostAddress::LocalHost);
        // Each new connection answers on its first readyRead. It reads and drops the request, then
        // sends a status line and headers with the body and disconnects. With HTTP/1.0 and no
        // length header, the close marks where the body ends.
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

class UpdateWindow : public uikit::UiFixture {
protected:
    // Runs one check and waits until the checker reports it has finished or 10 s pass; the
    // assertions then read whatever state the form reached.
    void Check(TFormCheckUpdate& form)
    {
        QEventLoop loop;
        // Connected before the click so that an answer arriving before exec is not missed.
        QObject::connect(&form.Checker(), &TUpdateChecker::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        Child<QPushButton>(&form, "btnCheckNow")->click();
        loop.exec();
    }
};

TEST_F(UpdateWindow, NewerVersionOffersTheDownload)
{
    OneAnswerServer server("[VersionInfo]\r\nLastVersion=1.4\r\nReleaseDate=2019-01-15\r\n");
    TFormCheckUpdate form(ctx);
    QStringList opened;
    // Collects the opened address instead of starting a browser, so the download button's target
    // can be compared.
    form.OpenUrl = [&](const QString& url) { opened << url; };
    form.Checker().SetServer(server.Address());
    form.show();
    Check(form);
    EXPECT_EQ(form.Status(), usUpdateAvailable);
    EXPECT_EQ(form.MemoText(), "A new version is available.\n\nLatestVersion=1.4\nReleaseDate=2019-01-15");
    EXPECT_EQ(Child<QLabel>(&form, "lblLatestVersionValue")->text(), "1.4");
    auto* download = Child<QPushButton>(&form, "btnDownload");
    EXPECT_TRUE(download->isVisible());
    EXPECT_TRUE(Child<QPushButton>(&form, "btnCheckNow")->isEnabled());
    download->click();
    EXPECT_EQ(opened, QStringList{server.Address() + "/products/varnello/"});
}

TEST_F(UpdateWindow, NoServerSaysSoInTheFailureColours)
{
    // The probe server takes a free port and closes at the end of the block, so the address points
    // at a port where nothing listens.
    quint16 port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        port = probe.serverPort();
    }
    TFormCheckUpdate form(ctx);
    form.Checker().SetServer(QStringLiteral("http://127.0.0.1:%1").arg(port));
    form.show();
    Check(form);
    EXPECT_EQ(form.Status(), usFailed);
    EXPECT_EQ(form.MemoText(), "Can not connect to the server.\nPlease try again in a few minutes.");
    EXPECT_EQ(Child<QPlainTextEdit>(&form, "me")->palette().color(QPalette::Base), QColor(250, 218, 218));
    EXPECT_FALSE(Child<QPushButton>(&form, "btnDownload")->isVisible());

    // The colours as drawn: they hold through a switch to a dark style, and a
    // later answer shows on its own colour, not on the failure's.
    auto* me = Child<QPlainTextEdit>(&form, "me");
    // Samples the widget as painted, 3 px inside the viewport's bottom-right corner, rather than
    // its palette, so a style sheet that overrides the palette shows up.
    const auto drawn = [me] {
        const QImage image = me->grab().toImage();
        const QPoint inside = me->viewport()->geometry().bottomRight() - QPoint(3, 3);
        return image.pixelColor(inside);
    };
    // Saved here and restored at the end, so later tests run with the application's own palette
    // and style sheet.
    const QPalette previousPalette = QApplication::palette();
    const QString previousSheet = qApp->styleSheet();
    QPalette dark(QColor(0x5E, 0x5E, 0x5E), QColor(0x48, 0x48, 0x48));
    dark.setColor(QPalette::Base, QColor(0x42, 0x42, 0x42));
    QApplication::setPalette(dark);
    qApp->setStyleSheet("QPlainTextEdit { background-color: #424242; color: #E6E6E6; }");
    // Lets the new palette and style sheet reach the form before it is grabbed.
    QCoreApplication::processEvents();
    EXPECT_EQ(drawn(), QColor(250, 218, 218));
    // A higher version than the one running turns the same form to "update available" with its own
    // colour.
    OneAnswerServer server("[VersionInfo]\r\nLastVersion=9.0\r\n");
    form.Checker().SetServer(server.Address());
    Check(form);
    ASSERT_EQ(form.Status(), usUpdateAvailable);
    EXPECT_EQ(drawn(), QColor(230, 240, 227));
    qApp->setStyleSheet(previousSheet);
    QApplication::setPalette(previousPalette);
}

} // namespace
