// The end of a batch told to the desktop when nobody watches the window: how
// many files converted and how many failed; a click on the notice brings the
// main window back. The D-Bus notifier is made on first use, so a batch seen
// by the user never touches the bus.
#pragma once

#include "convert/batch.h"
#include "services/notification.h"

#include <functional>
#include <memory>

namespace varnello::ui {

class TBatchEndNotice {
public:
    explicit TBatchEndNotice(std::function<void()> showWindow) : showWindow_(std::move(showWindow)) {}

    // Another notifier than the desktop's (tests); null returns to the desktop's.
    void SetNotifier(INotifier* notifier) { notifier_ = notifier; }
    // Sends the notice when it is wanted; true when it was sent.
    bool BatchEnded(const TAppStrings& strings, bool enabled, bool windowActive, const TBatchResult& result);
    // What a click on the notice does.
    void Clicked();

private:
    std::function<void()> showWindow_;
    INotifier* notifier_ = nullptr;
    std::unique_ptr<TDesktopNotifier> desktop_;
};

} // namespace varnello::ui
