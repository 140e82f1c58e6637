// Update check: version comparison and answer evaluation as tables, and the
// whole request against a loopback HTTP server started by the test (never
// any traffic beyond this machine).
#include "services/updatecheck.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

using namespace varnello;

// Gives gtest a readable form of QString values in failure messages: the text is converted to a
// UTF-8 std::string and wrapped in double quotes.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The text set comes from a default-constructed TAppStrings, and the tests expect it to yield the
// English messages below.
const TCheckUpdateModuleStrings kEn = TAppStrings().CheckUpdate;
// The CRLF breaks are part of each expected MemoText, so the comparisons below are exact character
// for character.
const QString kChecking = "Checking available updates.\r\nPlease wait...";
const QString kFailed = "Can not connect to the server.\r\nPlease try again in a few minutes.";
const QString kCannot = "Unable to retrieve version information.\r\nPlease try again in a few minutes.";
const QString kNoUpdates = "No updates available.\r\nYou have the latest version.";
// The timeout message is kept apart from kFailed: the tests expect a refused connection or an
// empty answer to give kFailed, and a server that stays quiet to give this one.
const QString kNoAnswer = "The server did not answer in time.\r\nPlease try again in a few minutes.";

// Answers every request on the loopback interface with what respond returns
// for the request's path (an empty answer: keep the connection open, say
// nothing). Remembers the last request's head.
class LoopbackServer {
public:
    explicit LoopbackServer(std::function<QByteArray(const QByteArray& path)> respond) : respond_(std::move(respond))
    {
        // Port 0 is implied, so the system picks a free port; Address() reads it back from
        // serverPort().
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            // Several connections can queue before this slot runs, so every pending socket is
            // taken in one pass.
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                // Using the socket as context object ties the slot's lifetime to the socket, so
                // the lambda never runs after the socket is gone.
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    buffer_ += s->readAll();
                    // Only GET requests are expected, so the blank line ending the head marks a
                    // complete request; partial reads wait for more data.
                    if (!buffer_.contains("\r\n\r\n"))
                        return;
                    lastRequest_ = buffer_;
                    buffer_.clear();
                    // The request line reads "GET <path> HTTP/1.1", so the second space-separated
                    // field is the path; value(1) gives an empty array if the line has no space.
                    const QByteArray path = lastRequest_.split(' ').value(1);
                    const QByteArray answer = respond_(path);
                    // An empty answer writes nothing and leaves the socket open, which forces the
                    // client to run into its own timeout.
                    if (!answer.isEmpty()) {
                        s->write(answer);
                        // disconnectFromHost lets the pending bytes be written before the socket
                        // closes, matching the Connection: close header.
                        s->disconnectFromHost();
                    }
                });
            }
        });
    }
    QString Address() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    QByteArray LastRequest() const { return lastRequest_; }

private:
    QTcpServer server_;
    std::function<QByteArray(const QByteArray&)> respond_;
    QByteArray buffer_;
    QByteArray lastRequest_;
};

// Builds a minimal response; each extra header must end in CRLF. For example, Http(200, "ab")
// gives "HTTP/1.1 200 X\r\nContent-Length: 2\r\nConnection: close\r\n\r\nab".
QByteArray Http(int status, const QByteArray& body, const QByteArray& extra = {})
{
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n" + extra + "\r\n" + body;
}

// Produces the INI-style version document with CRLF lines, for example VersionDoc("1.3") yields a
// [VersionInfo] section with LastVersion=1.3 and the default ReleaseDate.
QByteArray VersionDoc(const QByteArray& version, const QByteArray& date = "2019-01-15")
{
    return "[VersionInfo]\r\nLastVersion=" + version + "\r\nReleaseDate=" + date + "\r\n";
}

// Runs one check to its end (at most 10 s) and returns what it reported.
TUpdateCheckResult RunCheck(const QString& server, int timeoutMs = 5000, QString* startedWith = nullptr)
{
    TUpdateChecker checker;
    checker.SetServer(server);
    checker.SetTimeoutMs(timeoutMs);
    TUpdateCheckResult result;
    // The placeholder makes a check that never reports within the 10 s cap visible in the failure
    // output instead of an empty result.
    result.MemoText = "(no answer)";
    QEventLoop loop;
    QObject::connect(&checker, &TUpdateChecker::started, [&](const QString& m) {
        if (startedWith)
            *startedWith = m;
    });
    QObject::connect(&checker, &TUpdateChecker::finished, [&](const TUpdateCheckResult& r) {
        result = r;
        loop.quit();
    });
    // Quits the loop even if finished never arrives, so a broken checker fails the test instead of
    // hanging it.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    checker.Check();
    // Check must return before the result exists: the check runs while the event loop spins, and
    // must be over once finished has been delivered.
    EXPECT_TRUE(checker.IsRunning());
    loop.exec();
    EXPECT_FALSE(checker.IsRunning());
    return result;
}

} // namespace

// Versions compare numerically per dot-separated part: "1.10" beats "1.9", a missing part counts
// as "1.3.0" equal to "1.3", leading zeros and outer spaces are ignored, a text suffix ranks above
// the bare number, an oversized part still compares as larger, and text with no number gives no
// order.
TEST(UpdateCheck, CompareVersions)
{
    struct Case {
        const char* A;
        const char* B;
        // nullopt means the two strings cannot be ordered; otherwise -1, 0 or 1 as A is older,
        // equal or newer.
        std::optional<int> Order;
    } const cases[] = {
        {"1.3", "1.3", 0},     {"1.4", "1.3", 1},      {"1.10", "1.9", 1},  {"1.10", "1.3", 1},
        {"1.2", "1.3", -1},    {"2", "1.99", 1},       {"1.3.0", "1.3", 0}, {"1.3.1", "1.3", 1},
        {"1.03", "1.3", 0},    {"1.4beta", "1.4", 1},  {" 1.3 ", "1.3", 0}, {"abc", "1.3", std::nullopt},
        {"", "1.3", std::nullopt}, {"99999999999999999999.1", "1.3", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareVersions(c.A, c.B), c.Order) << c.A << " vs " << c.B;
}

// Every answer is judged against an installed version of "1.3". Only a newer version shows the
// download; an older one gives usNone and echoes the raw document after the checking text; a
// missing date leaves "ReleaseDate=" empty; LF-only lines are accepted too.
TEST(UpdateCheck, AnswerEvaluation)
{
    struct Case {
        const char* Name;
        QString Text;
        TUpdateStatus Status;
        QString Memo;
        QString Latest;
        bool Download;
    } const cases[] = {
        {"nothing", "", usFailed, kFailed, "", false},
        {"same version", VersionDoc("1.3"), usNoUpdates, kNoUpdates, "1.3", false},
        {"newer", VersionDoc("1.4"), usUpdateAvailable,
         "A new version is available.\r\n\r\nLatestVersion=1.4\r\nReleaseDate=2019-01-15", "1.4", true},
        {"newer, no date", "[VersionInfo]\nLastVersion=1.10\n", usUpdateAvailable,
         "A new version is available.\r\n\r\nLatestVersion=1.10\r\nReleaseDate=", "1.10", true},
        {"older", VersionDoc("1.2"), usNone,
         kChecking + "\r\n[VersionInfo]\r\nLastVersion=1.2\r\nReleaseDate=2019-01-15", "1.2", false},
        {"empty version", VersionDoc(""), usFailed, kCannot, "", false},
        {"no section", "LastVersion=1.4\n", usFailed, kCannot, "", false},
        {"html page", "<html><body>Not here</body></html>", usFailed, kCannot, "", false},
        {"not a version", VersionDoc("latest"), usFailed, kCannot, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TUpdateCheckResult r = EvaluateUpdateAnswer(c.Text, kEn, "1.3");
        EXPECT_EQ(r.Status, c.Status);
        EXPECT_EQ(r.MemoText, c.Memo);
        EXPECT_EQ(r.LatestVersion, c.Latest);
        EXPECT_EQ(r.ShowDownload, c.Download);
    }
    // The downloaded text stops at the first NUL byte and keeps at most 1,024 characters, so
    // "abc\0def" yields "abc".
    EXPECT_EQ(DownloadedText(QByteArray("abc\0def", 7)), "abc");
    EXPECT_EQ(DownloadedText(QByteArray(2000, 'x')).size(), 1024);
    EXPECT_EQ(StatusColorsOf(usFailed).Background, RgbToColor(250, 218, 218));
    EXPECT_EQ(StatusColorsOf(usUpdateAvailable).Font, RgbToColor(29, 47, 26));
    EXPECT_EQ(StatusColorsOf(usNoUpdates).Background, clSysBtnFace);
}

// Only http or https addresses with no path beyond a trailing slash and no user info are taken
// from the INI; the trailing slash is dropped, and every other value, including an empty one,
// falls back to the default server.
TEST(UpdateCheck, ServerAddressSetting)
{
    testenv::TempDir dir;
    struct Case {
        const char* Value;
        const char* Server;
    } const cases[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"https://mirror.example.net/", "https://mirror.example.net"},
        {"ftp://x.example", "https://varnello.example.org"},
        {"http://x.example/path", "https://varnello.example.org"},
        {"http://user:pw@x.example", "https://varnello.example.org"},
        {"not an address", "https://varnello.example.org"},
        {"", "https://varnello.example.org"},
    };
    for (const Case& c : cases) {
        // The same file is rewritten for each case, so each lookup sees only that case's value.
        const QString ini = dir.write("Varnello.ini", QByteArray("[MAIN]\r\nUpdateServer=") + c.Value + "\r\n");
        EXPECT_EQ(UpdateServerFromIni(ini), c.Server) << c.Value;
    }
    EXPECT_EQ(UpdateServerFromIni(dir.file("missing.ini")), kDefaultUpdateServer);
    // The fixed document path is appended without doubling the slash of an address that already
    // ends in one.
    EXPECT_EQ(VersionDocumentAddress("http://h:1/"), "http://h:1/products/varnello/ver.ini");
    EXPECT_EQ(DownloadPageAddress("http://h:1"), "http://h:1/products/varnello/");
}

TEST(UpdateCheck, AgainstALoopbackServer)
{
    // A 2,000-character date pushes the document past 1,024 bytes while LastVersion stays inside
    // them, so the cut answer still reports 1.4 with a truncated date.
    QByteArray longDoc = VersionDoc("1.4", QByteArray(2000, '7'));
    // An 1,100-character comment line moves LastVersion past byte 1,024, so after the cut no
    // version is left and the answer is unreadable.
    QByteArray lateVersion = "[VersionInfo]\r\n; " + QByteArray(1100, 'p') + "\r\nLastVersion=1.4\r\n";
    // The bytes follow a fixed formula, so the non-text body is the same on every run.
    QByteArray junk;
    for (int i = 0; i < 600; ++i)
        junk += char((i * 37 + 11) % 256);
    LoopbackServer server([&](const QByteArray& path) -> QByteArray {
        if (path == "/same/products/varnello/ver.ini")
            return Http(200, VersionDoc("1.3"));
        if (path == "/older/products/varnello/ver.ini")
            return Http(200, VersionDoc("1.2"));
        if (path == "/newer/products/varnello/ver.ini")
            return Http(200, VersionDoc("1.10"));
        if (path == "/long/products/varnello/ver.ini")
            return Http(200, longDoc);
        if (path == "/late/products/varnello/ver.ini")
            return Http(200, lateVersion);
        if (path == "/junk/products/varnello/ver.ini")
            return Http(200, junk);
        if (path == "/empty/products/varnello/ver.ini")
            return Http(200, "");
        // A relative Location header; the expected result is the newer version's, so the checker
        // has to follow the redirect.
        if (path == "/moved/products/varnello/ver.ini")
            return Http(302, "", "Location: /newer/products/varnello/ver.ini\r\n");
        if (path == "/silent/products/varnello/ver.ini")
            return {};
        // Error pages that look like a newer version, short and past the read limit.
        if (path == "/gone/products/varnello/ver.ini")
            return Http(404, VersionDoc("9.9") + QByteArray(2000, ' '));
        if (path == "/broken/products/varnello/ver.ini")
            return Http(500, VersionDoc("9.9"));
        if (path == "/partial/products/varnello/ver.ini")
            return Http(203, VersionDoc("9.9"));
        return Http(404, "<html>Not Found</html>");
    });
    // The server address may not carry a path; here it does, through
    // SetServer, so that one server can play every part.
    const QString base = server.Address();
    struct Case {
        const char* Name;
        const char* Prefix;
        TUpdateStatus Status;
        QString Memo;
    } const cases[] = {
        {"same version", "/same", usNoUpdates, kNoUpdates},
        {"older", "/older", usNone, kChecking + "\r\n[VersionInfo]\r\nLastVersion=1.2\r\nReleaseDate=2019-01-15"},
        {"newer", "/newer", usUpdateAvailable, "A new version is available.\r\n\r\nLatestVersion=1.10\r\nReleaseDate="
                                               "2019-01-15"},
        {"redirect", "/moved", usUpdateAvailable, "A new version is available.\r\n\r\nLatestVersion=1.10\r\n"
                                                  "ReleaseDate=2019-01-15"},
        {"over 1024 bytes", "/long", usUpdateAvailable, ""},
        {"version after byte 1024", "/late", usFailed, kCannot},
        {"binary junk", "/junk", usFailed, kCannot},
        {"empty body", "/empty", usFailed, kFailed},
        {"404", "/missing", usFailed, kCannot},
        {"404 with a long version-like body", "/gone", usFailed, kCannot},
        {"500 with a version-like body", "/broken", usFailed, kCannot},
        {"a success other than 200", "/partial", usFailed, kCannot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QString started;
        const TUpdateCheckResult r = RunCheck(base + c.Prefix, 5000, &started);
        EXPECT_EQ(started, kChecking);
        EXPECT_EQ(r.Status, c.Status);
        // An empty Memo skips the text check; the /long case is checked precisely after the loop.
        if (!c.Memo.isEmpty()) {
            EXPECT_EQ(r.MemoText, c.Memo);
        }
    }
    // The long answer is cut at 1,024 bytes before it is read.
    const TUpdateCheckResult cut = RunCheck(base + "/long");
    const QString head = QString::fromLatin1(longDoc.left(1024));
    EXPECT_EQ(cut.MemoText, "A new version is available.\r\n\r\nLatestVersion=1.4\r\nReleaseDate=" +
                                head.mid(head.indexOf("ReleaseDate=") + 12));

    // Checks run one after another, so the last request seen is the one from the /long run just
    // above.
    const QByteArray request = server.LastRequest();
    EXPECT_TRUE(request.startsWith("GET /long/products/varnello/ver.ini HTTP/1.1\r\n")) << request.toStdString();
    EXPECT_TRUE(request.contains("\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1)\r\n"));
    EXPECT_TRUE(request.contains("\r\nAccept: */*\r\n"));
}

TEST(UpdateCheck, NoAnswerAndRefusedConnection)
{
    LoopbackServer silent([](const QByteArray&) { return QByteArray(); });
    QElapsedTimer t;
    t.start();
    // The silent server accepts the connection, so with a 300 ms limit the failure must be the
    // timeout message, not the refused one.
    const TUpdateCheckResult timedOut = RunCheck(silent.Address(), 300);
    EXPECT_EQ(timedOut.Status, usFailed);
    EXPECT_EQ(timedOut.MemoText, kNoAnswer); // it took the request: it is there

    // Finishing well under 5 s shows that the configured 300 ms, not the default, ended the wait.
    EXPECT_LT(t.elapsed(), 5000);

    // The listener closes at the end of the block, leaving a port on which a connection is
    // refused.
    quint16 closedPort = 0;
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost);
        closedPort = s.serverPort();
    }
    const TUpdateCheckResult refused = RunCheck(QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
    EXPECT_EQ(refused.Status, usFailed);
    EXPECT_EQ(refused.MemoText, kFailed);
}

// A server that sends its answer a byte at a time never gets past the one
// deadline of the whole check, however steadily it trickles.
TEST(UpdateCheck, TricklingServerMeetsTheDeadline)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // The answer is 514 bytes (58 header bytes plus a 456-byte body), so at one byte per 20 ms it
    // would take about 10 s, far past the 300 ms deadline.
    const QByteArray answer = Http(200, VersionDoc("9.9") + QByteArray(400, ';'));
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = server.nextPendingConnection()) {
            // Parented to the socket, the timer stops and is deleted together with it.
            auto* timer = new QTimer(s);
            // The shared counter gives each connection its own send offset that survives the
            // copies of the lambda.
            auto sent = std::make_shared<int>(0);
            QObject::connect(timer, &QTimer::timeout, s, [s, sent, &answer] {
                if (*sent < answer.size())
                    s->write(answer.mid((*sent)++, 1));
            });
            timer->start(20);
        }
    });
    const TUpdateCheckResult r = RunCheck(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()), 300);
    EXPECT_EQ(r.Status, usFailed);
    EXPECT_EQ(r.MemoText, kNoAnswer);
}

TEST(UpdateCheck, CancelEmitsNothing)
{
    LoopbackServer silent([](const QByteArray&) { return QByteArray(); });
    TUpdateChecker checker;
    checker.SetServer(silent.Address());
    int finished = 0;
    QObject::connect(&checker, &TUpdateChecker::finished, [&] { ++finished; });
    checker.Check();
    checker.Cancel();
    EXPECT_FALSE(checker.IsRunning());
    QEventLoop loop;
    // Spinning the loop for 200 ms gives any late finished signal a chance to be delivered before
    // the count is checked.
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(finished, 0);
}
