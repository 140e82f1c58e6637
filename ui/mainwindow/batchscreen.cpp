/*
 * Carries a batch's display snapshots into the main window's status label, progress bar, buttons
 * and title. It also shows warnings and error logs as message boxes. Watch connects TStatusBarView
 * to a batch's displayChanged signal. Each Show call rewrites every widget from the snapshot and
 * keeps the output folder only once the batch is no longer running.
 */
#include "ui/mainwindow/batchscreen.h"

#include "convert/batchrun.h"
#include "convert/estimate.h"
#include "core/identity.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace varnello::ui {

TStatusBarView::TStatusBarView(const TAppStrings& strings, QMainWindow* window, QLabel* status, QProgressBar* bar,
                               QPushButton* abort, QPushButton* openFolder)
    : strings_(strings), window_(window), status_(status), bar_(bar), abort_(abort), openFolder_(openFolder)
{
}

void TStatusBarView::Watch(TBatchRun& batch)
{
    // The status label is the connection's context object, so the connection ends when the label
    // is destroyed.
    QObject::connect(&batch, &TBatchRun::displayChanged, status_,
                     [this](const TBatchDisplay& display) { Show(display); });
}

void TStatusBarView::Show(const TBatchDisplay& d)
{
    status_->setText(d.Status);
    // repaint() draws the new text at once instead of at the next pass of the event loop.
    status_->repaint();
    // Clamped to 0..100, so 130 shows a full bar and -5 an empty one.
    bar_->setValue(std::clamp(d.Position, 0, 100));
    bar_->setVisible(d.Running);
    abort_->setText(d.AbortCaption);
    abort_->setVisible(d.Running);
    // While a batch runs the folder is forgotten and the open-folder button hides. The button
    // comes back only after the run, and only when the display names a folder.
    outputFolder_ = d.Running ? QString() : d.OutputFolder;
    openFolder_->setVisible(!outputFolder_.isEmpty());
    // window_ is a QPointer, so once the main window is destroyed it reads null and the title is
    // left alone.
    if (!window_)
        return;
    // The time left only once the title says how far the batch is.
    const bool timeLeft = d.Running && d.Title != kAppTitle && !d.Title.isEmpty();
    // When no time left is shown, the window gets the snapshot's title, or kAppTitle when that
    // title is empty.
    window_->setWindowTitle(timeLeft ? TitleWithTimeLeft(d.Title, d.SecondsLeft, strings_.Progress.TimeLeft)
                                     : (d.Title.isEmpty() ? kAppTitle : d.Title));
}

void TStatusBarView::ForgetOutputFolder()
{
    outputFolder_.clear();
    openFolder_->setVisible(false);
}

void TWarningBox::ShowWarningBox(const QString& text, const QString& caption)
{
    QMessageBox box(QMessageBox::Warning, caption.isEmpty() ? kProductName : caption, text, QMessageBox::Ok, parent_);
    box.setTextFormat(Qt::PlainText); // warnings name files
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

void TErrorBox::ShowErrorLog(const TErrorLog& log, const QString& caption, bool modal)
{
    // The log's CRLF line ends become plain LF in the box.
    auto* box = new QMessageBox(QMessageBox::Warning, caption.isEmpty() ? kProductName : caption,
                                QString(log.Text()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                                QMessageBox::Close, parent_);
    box->setTextFormat(Qt::PlainText);
    // The box deletes itself when closed, so the non-modal show() path needs no owner to free it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (modal)
        box->exec();
    else
        box->show();
}

} // namespace varnello::ui
