/*
 * Asks a web server whether a newer program version exists and turns the answer into a status,
 * message and colours. TUpdateChecker sends one GET for the version document, guarded by a
 * transfer timeout and by a single overall deadline. It gathers at most kUpdateReadLimit bytes as
 * they arrive. On end, overflow, error status or timeout it goes through Finish or TimedOut; both
 * let go of the reply through Cancel before emitting finished. EvaluateUpdateAnswer reads the text
 * as INI and compares its LastVersion with the program's own version through CompareVersions.
 */
#include "services/updatecheck.h"

#include "core/identity.h"
#include "support/ini.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace varnello {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool IsServerAddress(const QString& text)
{
    // Accepted are http or https addresses with a host, no user info, no path beyond "/", and no
    // query or fragment; anything else falls back to the default server.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty() && url.userInfo().isEmpty() && (url.path().isEmpty() || url.path() == QLatin1String("/")) &&
           !url.hasQuery() && !url.hasFragment();
}

QString WithoutTrailingSlash(const QString& server)
{
    return server.endsWith(QLatin1Char('/')) ? server.chopped(1) : server;
}

// The numeric value and the text after the digits of one version part.
std::pair<qint64, QString> SplitPart(const QString& part)
{
    // Counts leading ASCII digits only: QChar::isDigit also accepts digits of other scripts, which
    // end the count here.
    qsizetype n = 0;
    while (n < part.size() && part[n].isDigit() && part[n].unicode() < 128)
        ++n;
    qint64 value = 0;
    // Only the first 15 digits go into the value. "12abc" gives {12, "abc"}, and "" gives {0, ""}.
    for (qsizetype i = 0; i < qMin<qsizetype>(n, 15); ++i) // 15 digits cannot overflow
        value = value * 10 + (part[i].unicode() - '0');
    return {value, part.mid(n)};
}

} // namespace

QString UpdateServerFromIni(const QString& iniName)
{
    TIniFile ini;
    // A missing or unreadable ini file gives the default server.
    if (!ini.LoadFromFile(iniName))
        return kDefaultUpdateServer;
    const QString value = ini.ReadString(QStringLiteral("MAIN"), kUpdateServerKey, QString());
    return IsServerAddress(value) ? WithoutTrailingSlash(value) : kDefaultUpdateServer;
}

QString VersionDocumentAddress(const QString& server)
{
    return WithoutTrailingSlash(server) + kVersionDocumentPath;
}

QString DownloadPageAddress(const QString& server)
{
    return WithoutTrailingSlash(server) + kDownloadPagePath;
}

std::optional<int> CompareVersions(const QString& a, const QString& b)
{
    const QString ta = TrimText(a), tb = TrimText(b);
    // Both texts must start with a digit, otherwise nullopt. EvaluateUpdateAnswer treats that as
    // "cannot check".
    if (!StartsWithDigit(ta) || !StartsWithDigit(tb))
        return std::nullopt;
    const QStringList pa = ta.split(QLatin1Char('.')), pb = tb.split(QLatin1Char('.'));
    // A missing part counts as empty, so "1.2" equals "1.2.0". Parts compare numerically first:
    // "1.10" is newer than "1.9" since 10 > 9. Then the text after the digits decides, so "1.2" is
    // older than "1.2beta" since "" sorts before "beta".
    for (qsizetype i = 0; i < qMax(pa.size(), pb.size()); ++i) {
        const auto [va, ra] = SplitPart(i < pa.size() ? pa[i] : QString());
        const auto [vb, rb] = SplitPart(i < pb.size() ? pb[i] : QString());
        if (va != vb)
            return va < vb ? -1 : 1;
        if (const int c = QString::compare(ra, rb); c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

QString DownloadedText(const QByteArray& raw)
{
    // Past the read limit, or after a NUL byte, nothing enters the text.
    QByteArray bytes = raw.left(kUpdateReadLimit);
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

TStatusColors StatusColorsOf(TUpdateStatus status)
{
    switch (status) {
    // Only a failure and an available update have their own colours; other statuses get the
    // default-constructed pair.
    case usFailed: return {RgbToColor(250, 218, 218), RgbToColor(79, 11, 11)};
    case usUpdateAvailable: return {RgbToColor(230, 240, 227), RgbToColor(29, 47, 26)};
    case usNone:
    case usNoUpdates: break;
    }
    return {};
}

QString CheckingMessage(const TCheckUpdateModuleStrings& strings)
{
    return ExpandLangText(strings.CheckingUpdates);
}

TUpdateCheckResult EvaluateUpdateAnswer(const QString& text, const TCheckUpdateModuleStrings& s,
                                        const QString& ownVersion)
{
    TUpdateCheckResult r;
    if (text.isEmpty()) {
        r.Status = usFailed;
        r.MemoText = ExpandLangText(s.ConnectionFailed);
        return r;
    }
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(breaks);
    // A trailing line break leaves an empty last element, which is dropped so that the echoed
    // lines do not end with a blank line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    TIniFile ini;
    ini.LoadFromText(lines.join(QLatin1Char('\n')));
    const QString section = QStringLiteral("VersionInfo");
    const QString latest = ini.ReadString(section, QStringLiteral("LastVersion"), QString());
    const std::optional<int> order = CompareVersions(latest, ownVersion);
    // Any of a missing section, an empty LastVersion or a version that does not start with a digit
    // gives "cannot check".
    if (!ini.SectionExists(section) || latest.isEmpty() || !order) {
        r.Status = usFailed;
        r.MemoText = ExpandLangText(s.CannotCheck);
        return r;
    }
    r.LatestVersion = latest;
    if (*order == 0) {
        r.Status = usNoUpdates;
        r.MemoText = ExpandLangText(s.NoUpdates);
    } else if (*order > 0) {
        r.Status = usUpdateAvailable;
        r.ShowDownload = true;
        r.MemoText = ExpandLangText(s.UpdatesAvailable) + kCrLf + kCrLf + QStringLiteral("LatestVersion=") + latest +
                     kCrLf + QStringLiteral("ReleaseDate=") +
                     ini.ReadString(section, QStringLiteral("ReleaseDate"), QString());
    } else {
        // An older version than ours: the received lines stay below the message.
        r.MemoText = CheckingMessage(s) + kCrLf + lines.join(kCrLf);
    }
    return r;
}

// ---- the request ---------------------------------------------------------------

TUpdateChecker::TUpdateChecker(QObject* parent)
    : QObject(parent), manager_(new QNetworkAccessManager(this)), deadline_(new QTimer(this)),
      strings_(TAppStrings().CheckUpdate), ownVersion_(kProductVersion)
{
    // Registered so the result can travel through queued signal connections.
    qRegisterMetaType<TUpdateCheckResult>();
    // One deadline for the whole check: a server that trickles a byte now
    // and then must not keep it running.
    deadline_->setSingleShot(true);
    // The reply_ test makes a timeout after Cancel or Finish do nothing.
    connect(deadline_, &QTimer::timeout, this, [this] {
        if (reply_)
            TimedOut();
    });
}

TUpdateChecker::~TUpdateChecker()
{
    Cancel();
}

void TUpdateChecker::Check()
{
    // A check still running is dropped first. Cancel disconnects it, so it emits no finished
    // signal.
    Cancel();
    received_.clear();
    // requestSent_ lets TimedOut tell "no connection" from "no answer in time".
    requestSent_ = false;
    QNetworkRequest request{QUrl(VersionDocumentAddress(server_))};
    request.setHeader(QNetworkRequest::UserAgentHeader, kUpdateUserAgent);
    request.setRawHeader("Accept", "*/*");
    // Bypasses the cache in both directions, so every check asks the server.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // The transfer timeout applies to a stalled transfer, and deadline_ to the whole check.
    request.setTransferTimeout(timeoutMs_);
    reply_ = manager_->get(request);
    deadline_->start(timeoutMs_);
    connect(reply_, &QNetworkReply::requestSent, this, [this] { requestSent_ = true; });
    connect(reply_, &QNetworkReply::readyRead, this, &TUpdateChecker::OnReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &TUpdateChecker::OnFinished);
    emit started(CheckingMessage(strings_));
}

void TUpdateChecker::Cancel()
{
    deadline_->stop();
    // reply_ is cleared and the reply disconnected before abort, which can emit finished.
    // deleteLater is used because this may run inside one of the reply's own signals.
    if (QNetworkReply* r = reply_.data()) {
        reply_.clear();
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
}

int TUpdateChecker::HttpStatus() const
{
    return reply_ ? reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

void TUpdateChecker::OnReadyRead()
{
    if (!reply_)
        return;
    // Only the version document itself counts: an error page is no answer,
    // however long it is.
    if (const int status = HttpStatus(); status != 0 && status != 200) {
        Finish(QString(), true);
        return;
    }
    // Reads only what is still allowed, so received_ never grows past kUpdateReadLimit.
    received_ += reply_->read(kUpdateReadLimit - received_.size());
    // Enough read: the rest is never looked at, so the transfer stops here.
    if (received_.size() >= kUpdateReadLimit)
        Finish(DownloadedText(received_), false);
}

void TUpdateChecker::OnFinished()
{
    if (!reply_)
        return;
    // Bytes still buffered in the reply are taken before it is judged.
    if (reply_->isOpen())
        received_ += reply_->read(kUpdateReadLimit - received_.size());
    const int status = HttpStatus();
    const bool serverError = status != 0 && status != 200;
    const QNetworkReply::NetworkError error = reply_->error();
    // The transfer timeout ends the reply as cancelled; only Cancel() cancels
    // otherwise, and it lets go of the reply first.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        TimedOut();
    else if (!serverError && error != QNetworkReply::NoError)
        Finish(QString(), false);
    else
        Finish(DownloadedText(received_), serverError);
}

void TUpdateChecker::TimedOut()
{
    // A request that was never sent is treated as a failed connection: the empty text makes
    // EvaluateUpdateAnswer report ConnectionFailed.
    if (!requestSent_) {
        Finish(QString(), false);
        return;
    }
    // The reply is released before finished is emitted.
    Cancel();
    TUpdateCheckResult result;
    result.Status = usFailed;
    result.MemoText = ExpandLangText(strings_.NoAnswerInTime);
    emit finished(result);
}

void TUpdateChecker::Finish(const QString& text, bool serverError)
{
    // Releases the reply and stops the deadline, so that a later timer or reply signal finds
    // reply_ empty and does nothing.
    Cancel();
    TUpdateCheckResult result;
    if (serverError) {
        // The server is there but has no version document for us.
        result.Status = usFailed;
        result.MemoText = ExpandLangText(strings_.CannotCheck);
    } else {
        result = EvaluateUpdateAnswer(text, strings_, ownVersion_);
    }
    emit finished(result);
}

} // namespace varnello
