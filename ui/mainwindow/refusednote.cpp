/*
 * Builds the note as one row coloured like a tooltip: a word-wrapped label, a button that admits
 * the refused files and a flat close button. Show fills the label and decides whether the admit
 * button and the whole note are visible. Retranslate sets the captions; the buttons have no text
 * until it is called. A click on the admit button is passed on as admitRequested; the close button
 * only hides the note.
 */
#include "ui/mainwindow/refusednote.h"

#include "lang/appstrings.h"
#include "ui/dialogs/common/plaintext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace varnello::ui {

TRefusedNote::TRefusedNote(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pnRefusedNote"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 3, 3);
    text_ = PlainLabel(new QLabel(this));
    text_->setObjectName(QStringLiteral("lblRefusedNote"));
    text_->setWordWrap(true);
    text_->setForegroundRole(QPalette::ToolTipText);
    admit_ = new QPushButton(this);
    admit_->setObjectName(QStringLiteral("btnAdmitRefused"));
    dismiss_ = new QToolButton(this);
    dismiss_->setObjectName(QStringLiteral("btnDismissRefused"));
    dismiss_->setAutoRaise(true);
    dismiss_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    row->addWidget(text_, 1);
    row->addWidget(admit_);
    row->addWidget(dismiss_, 0, Qt::AlignTop);
    connect(admit_, &QPushButton::clicked, this, &TRefusedNote::admitRequested);
    connect(dismiss_, &QToolButton::clicked, this, &QWidget::hide);
    // The note starts hidden and appears only once Show is given non-empty text.
    hide();
}

void TRefusedNote::Show(const TRefusedNotice& notice)
{
    text_->setText(notice.Text);
    admit_->setVisible(notice.CanAdmit);
    // Empty text hides the whole note, even when CanAdmit asks for the button.
    setVisible(!notice.Text.isEmpty());
}

void TRefusedNote::Retranslate(const TAppStrings& strings)
{
    admit_->setText(strings.Main.FilesRefusedAdmit);
    dismiss_->setToolTip(strings.Main.FilesRefusedDismiss);
    dismiss_->setAccessibleName(strings.Main.FilesRefusedDismiss);
}

} // namespace varnello::ui
