// The window's side of a batch and of the long list operations: the
// progress shown in the main window's title and status bar (and passed on to
// the progress window when there is one), the warning box and the error log.
#pragma once

#include "convert/batch.h"
#include "filelist/sources.h"
#include "process/conrun.h"

#include <QPointer>

class QLabel;
class QMainWindow;
class QProgressBar;
class QPushButton;

namespace varnello::ui {

// The main window's own progress display: its title, the status line and a
// bar in the status bar; during a batch the title ends with the time left.
// Every call is passed on to next (the progress
// window) when it exists.
class TStatusProgressView : public IProgressView {
public:
    // strings: the program's texts, whatever language they are switched to.
    TStatusProgressView(const TAppStrings& strings, QMainWindow* window, QLabel* status, QProgressBar* bar,
                        QPushButton* abort);
    IProgressView* Next = nullptr;

    void SetTimeText(const QString& text) override;
    void SetSizeText(const QString& text) override;
    void SetBitrateText(const QString& text) override;
    void SetSpeedText(const QString& text) override;
    void SetStatusText(const QString& text) override;
    void SetInputFileText(const QString& text) override;
    void SetOutputFileText(const QString& text) override;
    int ProgressPosition() const override;
    void SetProgressPosition(int position) override;
    void SetWindowCaption(const QString& text) override;
    void SetApplicationTitle(const QString& text) override;
    void SetAbortCaption(const QString& text) override;
    void SetWindowVisible(bool visible) override;
    void SetJobLine(int slot, const TJobProgressLine& line) override;
    // The batch's time left also goes into the window title.
    void SetOverallProgress(int percent, qint64 secondsLeft) override;

private:
    void ShowTitle();

    const TAppStrings& strings_;
    QPointer<QMainWindow> window_;
    QString title_;
    qint64 secondsLeft_ = -1;
    QLabel* status_;
    QProgressBar* bar_;
    QPushButton* abort_;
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
class TErrorBox : public IErrorWindow {
public:
    explicit TErrorBox(QWidget* parent) : parent_(parent) {}
    void SetErrorWindowCaption(const QString& caption) override { caption_ = caption; }
    void ShowErrorWindow(const TErrorLog& log, bool modal) override;

private:
    QWidget* parent_;
    QString caption_;
};

} // namespace varnello::ui
