// A desktop notification when a batch ends while nobody is looking.
//
// A long batch is usually left to run behind other windows. When it ends and
// the main window is not in front, the program tells the desktop over D-Bus
// (org.freedesktop.Notifications, the freedesktop notification service): how
// many files were converted and how many failed; clicking the notification
// brings the main window back. Without a session bus or without a service
// that answers, nothing happens and nothing waits for long.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>

namespace varnello {

struct TAppStrings;

class INotifier {
public:
    virtual ~INotifier() = default;
    // Shows the notification; false when nobody took it.
    virtual bool Notify(const QString& summary, const QString& body) = 0;
};

class TDesktopNotifier : public QObject, public INotifier {
    Q_OBJECT
public:
    static constexpr int kCallTimeoutMs = 2000;

    // bus: the session bus unless a test hands its own.
    explicit TDesktopNotifier(const QDBusConnection& bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    bool Notify(const QString& summary, const QString& body) override;
    // Called when the user clicks the last notification sent.
    std::function<void()> OnClicked;
    // The id the service gave the last notification, 0 none.
    uint LastId() const { return lastId_; }

private slots:
    void ActionInvoked(uint id, const QString& actionKey);

private:
    QDBusConnection bus_;
    uint lastId_ = 0;
};

// Whether a batch's end is worth a notification: the setting is on, a batch
// converted or failed anything, and the main window is not the one in front.
bool ShouldNotifyBatchEnd(bool enabled, bool windowActive, int converted, int failed);

// The notice's text: "2 converted, 1 failed" in the program's language.
QString BatchEndNoticeText(const TAppStrings& strings, int converted, int failed);

} // namespace varnello
