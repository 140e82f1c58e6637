/*
 * Tells the desktop about a finished batch over D-Bus and reports a click on that notice. The
 * constructor subscribes to the service's ActionInvoked signal. Notify makes a blocking Notify
 * call and stores the id the service returns in lastId_. ActionInvoked compares against that id,
 * so only a click on the newest notification reaches OnClicked.
 */
#include "services/notification.h"

#include "core/identity.h"
#include "lang/appstrings.h"

#include <QDBusMessage>
#include <QDBusReply>
#include <QVariantMap>

namespace varnello {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

TDesktopNotifier::TDesktopNotifier(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus)
{
    // Without a connected bus nothing is subscribed, so OnClicked can never fire.
    if (bus_.isConnected())
        bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                     SLOT(ActionInvoked(uint, QString)));
}

bool TDesktopNotifier::Notify(const QString& summary, const QString& body)
{
    if (!bus_.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout
    call << kProductName << uint(0) << QStringLiteral("varnello") << summary << body
         << QStringList{QStringLiteral("default"), QStringLiteral("Show")} << QVariantMap() << int(-1);
    // Waits at most kCallTimeoutMs (2000 ms), so a silent service holds the caller for two seconds
    // at most.
    const QDBusMessage reply = bus_.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    // The first reply argument is the service's notification id; from here on, clicks on older
    // notifications no longer match.
    lastId_ = reply.arguments().first().toUInt();
    return true;
}

void TDesktopNotifier::ActionInvoked(uint id, const QString& actionKey)
{
    // An id of 0 means nothing was sent yet. Only the "default" action counts, which is the one
    // offered in Notify's action list.
    if (id != 0 && id == lastId_ && actionKey == QLatin1String("default") && OnClicked)
        OnClicked();
}

bool ShouldNotifyBatchEnd(bool enabled, bool windowActive, int converted, int failed)
{
    // A batch with 0 converted and 0 failed files gives no notice.
    return enabled && !windowActive && converted + failed > 0;
}

QString BatchEndNoticeText(const TAppStrings& strings, int converted, int failed)
{
    return ExpandLangText(strings.Main.BatchEndNotice, QString::number(converted), QString::number(failed));
}

} // namespace varnello
