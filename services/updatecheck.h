// The update check: on request, ask the maker's web server for a small INI
// text naming the latest released version and tell the user whether a newer
// one exists. Nothing else is downloaded, and nothing is ever run.
//
// The request goes through QNetworkAccessManager, never blocks the event
// loop and gives up when one deadline for the whole check has passed (not a
// pause between bytes); only a 200 answer counts; it is read up to 1,024 bytes
// (the document is far smaller) and cut at the first zero byte. The server
// address is the MAIN/UpdateServer key of the settings file, so a test (or a
// mirror) can point the check elsewhere. A server that took the request and
// did not answer in time is told apart from one that could not be reached.
//
// Versions are compared part by part as numbers: "1.10" is newer than "1.9".
// (A plain text comparison would call 1.10 older than 1.3 and never announce
// it.) A "LastVersion" that is not a version at all counts as an unusable answer.
#pragma once

#include "lang/appstrings.h"
#include "support/textutil.h"

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace varnello {

inline const QString kUpdateUserAgent = QStringLiteral("Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1)");
inline const QString kDefaultUpdateServer = QStringLiteral("https://varnello.example.org");
inline const QString kVersionDocumentPath = QStringLiteral("/products/varnello/ver.ini");
inline const QString kDownloadPagePath = QStringLiteral("/products/varnello/");
inline const QString kUpdateServerKey = QStringLiteral("UpdateServer"); // section MAIN
inline constexpr int kUpdateReadLimit = 1024;
inline constexpr int kDefaultUpdateTimeoutMs = 20000;

// The server of the settings file: an http or https address without a path,
// query or user name; anything else (or no key, or no file) gives the default.
QString UpdateServerFromIni(const QString& iniName);
QString VersionDocumentAddress(const QString& server);
QString DownloadPageAddress(const QString& server);

// <0, 0 or >0. Dot-separated parts compare as numbers (missing parts count
// as 0); text after a part's digits compares as text. nullopt when either
// side does not begin with a digit.
std::optional<int> CompareVersions(const QString& a, const QString& b);

// The answer as the check reads it: at most kUpdateReadLimit bytes, up to the
// first zero byte, as UTF-8.
QString DownloadedText(const QByteArray& raw);

enum TUpdateStatus { usNone, usFailed, usNoUpdates, usUpdateAvailable };

// Colours of the message box for a status.
struct TStatusColors {
    TColor Background = clSysBtnFace;
    TColor Font = clSysWindowText;
};
TStatusColors StatusColorsOf(TUpdateStatus status);

struct TUpdateCheckResult {
    TUpdateStatus Status = usNone;
    QString MemoText;      // what the message box shows, lines joined with CR LF
    QString LatestVersion; // for "The latest version:"; empty unless the answer named one
    bool ShowDownload = false;
};

// The message shown while the request runs.
QString CheckingMessage(const TCheckUpdateModuleStrings& strings);

// The result for an answer text; empty text means no answer at all.
TUpdateCheckResult EvaluateUpdateAnswer(const QString& text, const TCheckUpdateModuleStrings& strings,
                                        const QString& ownVersion);

// One check at a time; the window creates one and keeps it.
class TUpdateChecker : public QObject {
    Q_OBJECT
public:
    explicit TUpdateChecker(QObject* parent = nullptr);
    ~TUpdateChecker() override;

    void SetServer(const QString& server) { server_ = server; }
    QString Server() const { return server_; }
    // The deadline of the whole check (kDefaultUpdateTimeoutMs unless set).
    void SetTimeoutMs(int ms) { timeoutMs_ = ms; }
    void SetStrings(const TCheckUpdateModuleStrings& strings) { strings_ = strings; }
    void SetOwnVersion(const QString& version) { ownVersion_ = version; }
    bool IsRunning() const { return !reply_.isNull(); }

    // Starts a check (a running one is cancelled first) and emits started()
    // at once; finished() follows when the answer is in, the request failed
    // or the timeout passed.
    void Check();
    // Drops a running check without emitting finished().
    void Cancel();

signals:
    void started(const QString& checkingMessage);
    void finished(const varnello::TUpdateCheckResult& result);

private:
    void OnReadyRead();
    void OnFinished();
    int HttpStatus() const; // 0 before the answer's status line
    // A check that ran out of time (the deadline, or the transfer's own
    // timeout): the request had reached the server or not.
    void TimedOut();
    void Finish(const QString& text, bool serverError);

    QNetworkAccessManager* manager_ = nullptr;
    QTimer* deadline_ = nullptr;
    QPointer<QNetworkReply> reply_;
    QByteArray received_;
    bool requestSent_ = false; // connected, and the request went out
    QString server_ = kDefaultUpdateServer;
    int timeoutMs_ = kDefaultUpdateTimeoutMs;
    TCheckUpdateModuleStrings strings_;
    QString ownVersion_;
};

} // namespace varnello

Q_DECLARE_METATYPE(varnello::TUpdateCheckResult)
