#include "ui/mainwindow/batchnotice.h"

#include "core/identity.h"

namespace varnello::ui {

QString BatchEndNoticeText(int converted, int failed)
{
    // Not in the string table yet; English in every language.
    return QStringLiteral("%1 %2 converted, %3 failed")
        .arg(converted)
        .arg(converted == 1 ? QStringLiteral("file") : QStringLiteral("files"))
        .arg(failed);
}

bool TBatchEndNotice::BatchEnded(bool enabled, bool windowActive, const TBatchResult& result)
{
    if (!ShouldNotifyBatchEnd(enabled, windowActive, result.Converted, result.Failed))
        return false;
    INotifier* notifier = notifier_;
    if (!notifier) {
        if (!desktop_) {
            desktop_ = std::make_unique<TDesktopNotifier>();
            desktop_->OnClicked = [this] { Clicked(); };
        }
        notifier = desktop_.get();
    }
    return notifier->Notify(kProductName, BatchEndNoticeText(result.Converted, result.Failed));
}

void TBatchEndNotice::Clicked()
{
    if (showWindow_)
        showWindow_();
}

} // namespace varnello::ui
