// The update window against a loopback server: the answer's message, colours
// and download button, and a server that is not there.
#include "ui/dialogs/update/formcheckupdate.h"
#include "uitestkit.h"

#include <QEventLoop>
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

class UpdateWindow : public uikit::UiFixture {
protected:
    void Check(TFormCheckUpdate& form)
    {
        QEventLoop loop;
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
}

} // namespace
