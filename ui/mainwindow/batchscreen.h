// The window's side of a batch and of the long list operations: the
// batch's display in the main window's title and status bar, the warning box
// and the error log as a box.
#pragma once

#include "convert/batch.h"
#include "convert/batchview.h"

#include <QPointer>

class QLabel;
class QMainWindow;
class QProgressBar;
class QPushButton;

namespace varnello {
class TBatchRun;
}

namespace varnello::ui {

// The main window's own progress display: its title (with the batch's time
// left), the status line, a bar and the Abort button in the status bar, and
// after a batch the button that opens the folder its outputs went to.
class TStatusBarView {
public:
    // strings: the program's texts, whatever language they are switched to.
    TStatusBarView(const TAppStrings& strings, QMainWindow* window, QLabel* status, QProgressBar* bar,
                   QPushButton* abort, QPushButton* openFolder);
    // Follows the batch until it has finished.
    void Watch(TBatchRun& batch);
    void Show(const TBatchDisplay& display);
    // The folder the last batch wrote to (empty: none).
    QString OutputFolder() const { return outputFolder_; }
    // The list or the settings changed: the last batch's folder is no news.
    void ForgetOutputFolder();

private:
    const TAppStrings& strings_;
    QPointer<QMainWindow> window_;
    QLabel* status_;
    QProgressBar* bar_;
    QPushButton* abort_;
    QPushButton* openFolder_;
    QString outputFolder_;
};

// Warning boxes on top of the other windows, caption "Varnello".
class TWarningBox : public IWarningBox {
public:
    explicit TWarningBox(QWidget* parent) : parent_(parent) {}
    void ShowWarningBox(const QString& text, const QString& caption) override;

private:
    QWidget* parent_;
};

// The error log when no error window is there: its text in a warning box.
class TErrorBox {
public:
    explicit TErrorBox(QWidget* parent) : parent_(parent) {}
    // modal: returns only when the box is closed.
    void ShowErrorLog(const TErrorLog& log, const QString& caption, bool modal);

private:
    QWidget* parent_;
};

} // namespace varnello::ui
