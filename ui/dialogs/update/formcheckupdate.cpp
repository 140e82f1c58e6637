/*
 * Runs the update check behind the "Check for updates" window. The constructor points the
 * TUpdateChecker at the server named in the settings file and connects its started and finished
 * signals. actCheckUpdateExecute shows the window and starts a one-second single-shot timer whose
 * timeout calls actCheckNowExecute, which starts checker_.Check(). The checker's started message
 * fills the text box, and its finished result reaches Finished, which fills the latest version and
 * sets the status colours. It also decides whether the download button shows. status_ is kept so
 * that a change of style can repaint the current status.
 */
#include "ui/dialogs/update/formcheckupdate.h"
#include "ui/dialogs/common/plaintext.h"

#include "appcore/appcontext.h"
#include "core/identity.h"
#include "ui/style/stylepalette.h"

#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace varnello {

TFormCheckUpdate::TFormCheckUpdate(TAppContext& context, QWidget* parent) : TVarnelloDialog(context, parent)
{
    setObjectName(QStringLiteral("FormCheckUpdate"));
    // The default opener hands the address to the desktop; it stays a public member so it can be
    // swapped out.
    OpenUrl = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
    // The server comes from the settings file, so the same build can be pointed elsewhere without
    // a rebuild.
    checker_.SetServer(UpdateServerFromIni(ctx_.AppParams.IniName));
    checker_.SetOwnVersion(kProductVersion);

    lblUserVersion_ = new QLabel(this);
    lblLatestVersion_ = new QLabel(this);
    lblUserVersionValue_ = new QLabel(kProductVersion, this);
    lblLatestVersionValue_ = PlainLabel(new QLabel(this)); // the server's answer
    lblLatestVersionValue_->setObjectName(QStringLiteral("lblLatestVersionValue"));
    // Only the two value labels are bold; the caption labels keep the dialog's font.
    for (QLabel* l : {lblUserVersionValue_, lblLatestVersionValue_}) {
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
    }
    me_ = new QPlainTextEdit(this);
    me_->setObjectName(QStringLiteral("me"));
    me_->setReadOnly(true);
    me_->setFont(MonospaceQFont(ctx_.AppParams.MonospaceFont));

    btnCheckNow_ = new QPushButton(this);
    btnCheckNow_->setObjectName(QStringLiteral("btnCheckNow"));
    btnDownload_ = new QPushButton(this);
    btnDownload_->setObjectName(QStringLiteral("btnDownload"));
    btnClose_ = new QPushButton(this);
    btnClose_->setObjectName(QStringLiteral("btnClose"));
    // With auto-default off, focusing a button does not make it the dialog's default, so Enter
    // presses none of them.
    for (QPushButton* b : {btnCheckNow_, btnDownload_, btnClose_})
        b->setAutoDefault(false);
    // Stays hidden until a finished check reports ShowDownload.
    btnDownload_->hide();
    connect(btnCheckNow_, &QPushButton::clicked, this, &TFormCheckUpdate::actCheckNowExecute);
    connect(btnDownload_, &QPushButton::clicked, this, [this] {
        // Tested before the call because the opener is a public std::function that may have been
        // set empty.
        if (OpenUrl)
            OpenUrl(DownloadPageAddress(checker_.Server()));
    });
    connect(btnClose_, &QPushButton::clicked, this, &QDialog::reject);

    tmCheckUpdate_ = new QTimer(this);
    tmCheckUpdate_->setSingleShot(true);
    tmCheckUpdate_->setInterval(1000);
    connect(tmCheckUpdate_, &QTimer::timeout, this, &TFormCheckUpdate::actCheckNowExecute);
    connect(&checker_, &TUpdateChecker::started, this, [this](const QString& message) {
        // The message's CRLF line ends become LF so the plain text box shows no stray carriage
        // returns.
        me_->setPlainText(QString(message).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    });
    connect(&checker_, &TUpdateChecker::finished, this, &TFormCheckUpdate::Finished);

    auto* versions = new QFormLayout;
    versions->setLabelAlignment(Qt::AlignRight);
    versions->addRow(lblUserVersion_, lblUserVersionValue_);
    versions->addRow(lblLatestVersion_, lblLatestVersionValue_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(btnCheckNow_);
    bottom->addStretch(1);
    bottom->addWidget(btnDownload_);
    bottom->addWidget(btnClose_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(versions);
    layout->addWidget(me_, 1);
    layout->addLayout(bottom);

    InitWindow();
    // The window keeps at least 465 by 190 pixels and grows only when the layout's size hint needs
    // more, for example in a longer language.
    setFixedSize(QSize(465, 190).expandedTo(sizeHint()));
}

void TFormCheckUpdate::SetLang()
{
    const auto& U = Strings().CheckUpdate;
    setWindowTitle(U.Caption);
    lblUserVersion_->setText(U.lblUserVersion);
    lblLatestVersion_->setText(U.lblLatestVersion);
    btnCheckNow_->setText(U.CheckNow);
    btnDownload_->setText(U.btnDownload);
    btnDownload_->setToolTip(U.GoToDownloadPage);
    btnClose_->setText(U.actClose);
    // The checker gets the same strings so that the messages it composes follow the interface
    // language.
    checker_.SetStrings(U);
}

void TFormCheckUpdate::SetStyleColors()
{
    // Reapplies the current status so that the neutral colours pick up the new style's palette.
    SetStatus(status_);
}

void TFormCheckUpdate::SetStatus(TUpdateStatus status)
{
    status_ = status;
    // The neutral statuses follow the style; failure and news have colours of
    // their own. Those go into a style sheet of the text box too: it wins over
    // a style's own sheet and reaches the box's inner area, whatever came before.
    QPalette p = palette();
    if (status == usFailed || status == usUpdateAvailable) {
        const TStatusColors colors = StatusColorsOf(status);
        const QColor background = ToQColor(colors.Background);
        const QColor font = ToQColor(colors.Font);
        p.setColor(QPalette::Base, background);
        p.setColor(QPalette::Text, font);
        me_->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: %1; color: %2; }")
                               .arg(background.name(), font.name()));
    } else {
        // Neutral states take the button colour as the background and the window text colour as
        // the text colour, and the style sheet is cleared so that the palette applies again.
        p.setColor(QPalette::Base, p.color(QPalette::Button));
        p.setColor(QPalette::Text, p.color(QPalette::WindowText));
        me_->setStyleSheet(QString());
    }
    me_->setPalette(p);
    // The text is drawn on the viewport, so it needs the palette as well as the frame.
    me_->viewport()->setPalette(p);
}

void TFormCheckUpdate::ClearStatus()
{
    SetStatus(usNone);
    me_->clear();
    btnDownload_->hide();
}

void TFormCheckUpdate::actCheckUpdateExecute()
{
    ClearStatus();
    btnCheckNow_->setEnabled(true);
    ShowCentered();
    // The check starts one second after the window shows; pressing Check now earlier stops this
    // timer first.
    tmCheckUpdate_->start();
}

void TFormCheckUpdate::actCheckNowExecute()
{
    tmCheckUpdate_->stop();
    ClearStatus();
    // Disabled until Finished re-enables it, so a second check cannot start while one is running.
    btnCheckNow_->setEnabled(false);
    lblLatestVersionValue_->clear();
    // The strings are set again right before each check in case the language changed while the
    // window was open.
    checker_.SetStrings(Strings().CheckUpdate);
    checker_.Check();
}

void TFormCheckUpdate::Finished(const TUpdateCheckResult& result)
{
    // Same CRLF-to-LF handling as the started message.
    me_->setPlainText(QString(result.MemoText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    lblLatestVersionValue_->setText(result.LatestVersion);
    SetStatus(result.Status);
    btnDownload_->setVisible(result.ShowDownload);
    btnCheckNow_->setEnabled(true);
}

QString TFormCheckUpdate::MemoText() const
{
    return me_->toPlainText();
}

} // namespace varnello
