/*
 * Decides whether a finished batch should be announced and sends the notice. It uses the injected
 * notifier if one is set; otherwise it uses a desktop notifier made lazily, whose click runs the
 * stored show-window callback.
 */
#include "ui/mainwindow/batchnotice.h"

#include "core/identity.h"

namespace varnello::ui {

bool TBatchEndNotice::BatchEnded(const TAppStrings& strings, bool enabled, bool windowActive,
                                 const TBatchResult& result)
{
    if (!ShouldNotifyBatchEnd(enabled, windowActive, result.Converted, result.Failed))
        return false;
    INotifier* notifier = notifier_;
    if (!notifier) {
        if (!desktop_) {
            // Created once and then kept, so later batches reuse it and its click hook.
            desktop_ = std::make_unique<TDesktopNotifier>();
            desktop_->OnClicked = [this] { Clicked(); };
        }
        notifier = desktop_.get();
    }
    return notifier->Notify(kProductName, BatchEndNoticeText(strings, result.Converted, result.Failed));
}

void TBatchEndNotice::Clicked()
{
    if (showWindow_)
        showWindow_();
}

} // namespace varnello::ui
