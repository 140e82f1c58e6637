// The "Check for updates" window: asks the maker's server which version is
// the latest and says whether a newer one exists. The request and the
// reading of the answer are the core's TUpdateChecker; the window shows the
// messages in their status colours and offers the download page.
#pragma once

#include "services/updatecheck.h"
#include "ui/dialogs/common/varnellodialog.h"

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace varnello {

class TFormCheckUpdate : public TVarnelloDialog {
    Q_OBJECT
public:
    TFormCheckUpdate(TAppContext& context, QWidget* parent = nullptr);

    void SetLang() override;
    void SetStyleColors() override;

    // The main window's command: status cleared, the window shown, the check
    // started one second later.
    void actCheckUpdateExecute();
    void actCheckNowExecute();

    TUpdateChecker& Checker() { return checker_; }
    QString MemoText() const;
    TUpdateStatus Status() const { return status_; }
    // Opens a web address; the desktop's browser unless a test replaces it.
    std::function<void(const QString&)> OpenUrl;

private:
    void ClearStatus();
    void SetStatus(TUpdateStatus status);
    void Finished(const TUpdateCheckResult& result);

    TUpdateChecker checker_;
    TUpdateStatus status_ = usNone;
    QTimer* tmCheckUpdate_;
    QLabel* lblUserVersion_;
    QLabel* lblUserVersionValue_;
    QLabel* lblLatestVersion_;
    QLabel* lblLatestVersionValue_;
    QPlainTextEdit* me_;
    QPushButton* btnCheckNow_;
    QPushButton* btnDownload_;
    QPushButton* btnClose_;
};

} // namespace varnello
