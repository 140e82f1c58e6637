#include "ui/mainwindow/batchscreen.h"

#include "convert/estimate.h"
#include "core/identity.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

namespace varnello::ui {

TStatusProgressView::TStatusProgressView(const TAppStrings& strings, QMainWindow* window, QLabel* status,
                                         QProgressBar* bar, QPushButton* abort)
    : strings_(strings), window_(window), status_(status), bar_(bar), abort_(abort)
{
}

void TStatusProgressView::SetTimeText(const QString& text)
{
    if (Next)
        Next->SetTimeText(text);
}
void TStatusProgressView::SetSizeText(const QString& text)
{
    if (Next)
        Next->SetSizeText(text);
}
void TStatusProgressView::SetBitrateText(const QString& text)
{
    if (Next)
        Next->SetBitrateText(text);
}
void TStatusProgressView::SetSpeedText(const QString& text)
{
    if (Next)
        Next->SetSpeedText(text);
}
void TStatusProgressView::SetStatusText(const QString& text)
{
    status_->setText(text);
    status_->repaint();
    if (Next)
        Next->SetStatusText(text);
}
void TStatusProgressView::SetInputFileText(const QString& text)
{
    if (Next)
        Next->SetInputFileText(text);
}
void TStatusProgressView::SetOutputFileText(const QString& text)
{
    if (Next)
        Next->SetOutputFileText(text);
}
int TStatusProgressView::ProgressPosition() const
{
    return bar_->value();
}
void TStatusProgressView::SetProgressPosition(int position)
{
    bar_->setValue(position);
    if (Next)
        Next->SetProgressPosition(position);
}
void TStatusProgressView::SetWindowCaption(const QString& text)
{
    // The progress window's caption ("[1/3] 42% - ...") doubles as the
    // main window's status line while there is no progress window.
    if (!Next)
        status_->setText(text);
    if (Next)
        Next->SetWindowCaption(text);
}
void TStatusProgressView::SetApplicationTitle(const QString& text)
{
    title_ = text;
    // The plain title means no batch runs (any more).
    if (text == kAppTitle)
        secondsLeft_ = -1;
    ShowTitle();
    if (Next)
        Next->SetApplicationTitle(text);
}
void TStatusProgressView::SetAbortCaption(const QString& text)
{
    abort_->setText(text);
    if (Next)
        Next->SetAbortCaption(text);
}
void TStatusProgressView::SetWindowVisible(bool visible)
{
    bar_->setVisible(visible);
    abort_->setVisible(visible);
    if (Next)
        Next->SetWindowVisible(visible);
}

void TStatusProgressView::SetJobLine(int slot, const TJobProgressLine& line)
{
    if (Next)
        Next->SetJobLine(slot, line);
}
void TStatusProgressView::SetOverallProgress(int percent, qint64 secondsLeft)
{
    if (secondsLeft != secondsLeft_ && title_ != kAppTitle && !title_.isEmpty()) {
        secondsLeft_ = secondsLeft;
        ShowTitle();
    }
    if (Next)
        Next->SetOverallProgress(percent, secondsLeft);
}
void TStatusProgressView::ShowTitle()
{
    if (!window_)
        return;
    window_->setWindowTitle(TitleWithTimeLeft(title_, secondsLeft_, strings_.Progress.TimeLeft));
}

void TWarningBox::ShowWarningBox(const QString& text, const QString& caption)
{
    QMessageBox box(QMessageBox::Warning, caption.isEmpty() ? kProductName : caption, text, QMessageBox::Ok,
                    parent_);
    box.setTextFormat(Qt::PlainText); // warnings name files
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

void TErrorBox::ShowErrorWindow(const TErrorLog& log, bool modal)
{
    auto* box = new QMessageBox(QMessageBox::Warning, caption_.isEmpty() ? kProductName : caption_,
                                QString(log.Text()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                                QMessageBox::Close, parent_);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (modal)
        box->exec();
    else
        box->show();
}

} // namespace varnello::ui
