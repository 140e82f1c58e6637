// The batch's desktop notification against a private session bus with a
// small stand-in for the desktop's notification service.
#include "services/notification.h"

#include "testenv.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <atomic>

using namespace varnello;

namespace {

// The service: records each Notify and can report a click on it.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Atomic because Notify runs on the service's thread while the test reads the count on its
    // own.
    std::atomic<int> calls{0};
    // The values of the latest Notify; each call overwrites them.
    QString summary, body, appName;
    QStringList actions;

public slots:
    // The bus method's arguments in order: app name, id to replace, icon, summary, body, actions,
    // hints and timeout; the unnamed ones are ignored. The id returned is 40 plus the call count,
    // so the first call answers 41, the id the test expects LastId to hold.
    uint Notify(const QString& app, uint, const QString&, const QString& s, const QString& b, const QStringList& a,
                const QVariantMap&, int)
    {
        appName = app;
        summary = s;
        body = b;
        actions = a;
        return uint(++calls) + 40;
    }

signals:
    // Exported on the bus with the slots; the notifier is expected to count a click only when the
    // id is the one its own Notify got back.
    void ActionInvoked(uint id, const QString& action_key);
};

// dbus-daemon --session on a private address, ended with the test.
class PrivateBus {
public:
    // Reads the bus address from the daemon's first output line; if the daemon does not start, or
    // writes no line within 5 s, the address stays empty and the test skips.
    PrivateBus()
    {
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1", "--nopidfile"});
        if (!daemon_.waitForStarted(5000))
            return;
        QDeadlineTimer deadline(5000);
        while (!daemon_.canReadLine() && !deadline.hasExpired())
            daemon_.waitForReadyRead(100);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    // Kills the daemon and waits for it, so it does not outlive the test.
    ~PrivateBus()
    {
        daemon_.kill();
        daemon_.waitForFinished(3000);
    }
    QString address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
};

// Runs the event loop between checks, so that signals arriving over the bus reach their receivers;
// returns done() as it stands at the deadline, so a condition that never holds gives a plain wait
// of ms milliseconds.
bool WaitFor(const std::function<bool()>& done, int ms = 3000)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

TEST(DesktopNotification, SentToTheServiceAndClickedBack)
{
    PrivateBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "dbus-daemon could not be started";

    // The service answers from a thread of its own: the notifier's call blocks.
    FakeNotifications service;
    // A named connection of its own, apart from the client's, so the service and the notifier are
    // two peers on the bus.
    QDBusConnection serviceBus = QDBusConnection::connectToBus(bus.address(), "fake-notifications");
    ASSERT_TRUE(serviceBus.isConnected());
    ASSERT_TRUE(serviceBus.registerObject("/org/freedesktop/Notifications", &service,
                                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(serviceBus.registerService("org.freedesktop.Notifications"));
    // The notifier's Notify blocks the main thread until the answer comes, so the service must
    // answer from another thread; it is registered on the bus before it moves there.
    QThread serviceThread;
    service.moveToThread(&serviceThread);
    serviceThread.start();

    QDBusConnection clientBus = QDBusConnection::connectToBus(bus.address(), "varnello-client");
    TDesktopNotifier notifier(clientBus);
    int clicks = 0;
    notifier.OnClicked = [&] { ++clicks; };
    ASSERT_TRUE(notifier.Notify("Conversion finished", "3 converted, 1 failed"));
    EXPECT_EQ(service.calls, 1);
    EXPECT_EQ(service.summary, "Conversion finished");
    EXPECT_EQ(service.body, "3 converted, 1 failed");
    EXPECT_EQ(service.appName, "Varnello");
    EXPECT_TRUE(service.actions.contains("default"));
    EXPECT_EQ(notifier.LastId(), 41u);

    // A click on another program's notification is not ours.
    QMetaObject::invokeMethod(&service, [&] { emit service.ActionInvoked(7, "default"); });
    QMetaObject::invokeMethod(&service, [&] { emit service.ActionInvoked(41, "default"); });
    EXPECT_TRUE(WaitFor([&] { return clicks > 0; }));
    // A short wait with nothing to wait for, so a second click, if one were counted, would have
    // arrived before the count is checked.
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(clicks, 1);

    serviceBus.unregisterService("org.freedesktop.Notifications");
    QDBusConnection::disconnectFromBus("fake-notifications");
    // moveToThread must run in the object's current thread, so the move back is queued to the
    // service thread and the test blocks until it is done; the service then lives on the main
    // thread again before its thread stops.
    QMetaObject::invokeMethod(&service, [&] { service.moveToThread(qApp->thread()); }, Qt::BlockingQueuedConnection);
    serviceThread.quit();
    serviceThread.wait();

    // The service gone: nothing sent, nothing waits for long.
    QElapsedTimer t;
    t.start();
    // With the service gone, Notify must fail within the call timeout plus half a second of slack.
    EXPECT_FALSE(notifier.Notify("x", "y"));
    EXPECT_LT(t.elapsed(), TDesktopNotifier::kCallTimeoutMs + 500);
    QDBusConnection::disconnectFromBus("varnello-client");
}

TEST(DesktopNotification, NoBusNoHarm)
{
    // A bus path that cannot exist gives a connection that never connects; Notify must then just
    // return false.
    TDesktopNotifier notifier(QDBusConnection::connectToBus("unix:path=/nonexistent/bus", "nowhere"));
    EXPECT_FALSE(notifier.Notify("Conversion finished", "1 converted, 0 failed"));
    QDBusConnection::disconnectFromBus("nowhere");
}

TEST(DesktopNotification, OnlyWhenTheWindowIsNotInFront)
{
    struct Case {
        bool enabled, active;
        int converted, failed;
        bool notify;
    };
    // A notification goes out only when enabled, with the window not active, and with at least one
    // file converted or failed: 0 converted and 0 failed sends none, 0 converted and 2 failed
    // sends one.
    const Case cases[] = {
        {true, false, 3, 1, true}, {true, true, 3, 1, false}, {false, false, 3, 0, false}, {true, false, 0, 0, false},
        {true, false, 0, 2, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShouldNotifyBatchEnd(c.enabled, c.active, c.converted, c.failed), c.notify)
            << c.enabled << c.active << c.converted << c.failed;
}

} // namespace

#include "notification_test.moc"
