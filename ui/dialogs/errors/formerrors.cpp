/*
 * Shows the lines of a TErrorLog in an editable monospace text area and keeps the entry count so
 * the caption can show it. ShowLog or ShowErrorWindow fills the window. From then on, saving
 * writes the text area as it stands, and clearing empties it, resets the count and emits
 * LogCleared.
 */
#include "ui/dialogs/errors/formerrors.h"
#include "support/ini.h"

#include "appcore/appcontext.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSaveFile>
#include <QVBoxLayout>

namespace varnello {

TFormErrors::TFormErrors(TAppContext& context, QWidget* parent) : TVarnelloDialog(context, parent)
{
    setObjectName(QStringLiteral("FormErrors"));
    setMinimumSize(400, 200);
    resize(640, 360);
    setSizeGripEnabled(true);

    me_ = new QPlainTextEdit(this);
    me_->setObjectName(QStringLiteral("me"));
    me_->setLineWrapMode(QPlainTextEdit::NoWrap);
    me_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    me_->setFont(MonospaceQFont(ctx_.AppParams.MonospaceFont));

    btnSaveLog_ = new QPushButton(this);
    btnSaveLog_->setObjectName(QStringLiteral("btnSaveLog"));
    btnClearLog_ = new QPushButton(this);
    btnClearLog_->setObjectName(QStringLiteral("btnClearLog"));
    btnClose_ = new QPushButton(this);
    btnClose_->setObjectName(QStringLiteral("btnClose"));
    // No button becomes the default, so Enter in the text area inserts a line break instead of
    // pressing a button.
    for (QPushButton* b : {btnSaveLog_, btnClearLog_, btnClose_})
        b->setAutoDefault(false);
    connect(btnSaveLog_, &QPushButton::clicked, this, &TFormErrors::actSaveLogExecute);
    connect(btnClearLog_, &QPushButton::clicked, this, &TFormErrors::actClearLogExecute);
    connect(btnClose_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnSaveLog_);
    buttons->addWidget(btnClearLog_);
    buttons->addStretch(1);
    buttons->addWidget(btnClose_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(me_, 1);
    layout->addLayout(buttons);

    InitWindow();
}

void TFormErrors::SetLang()
{
    const auto& E = Strings().Errors;
    // A caption with the count is rebuilt in the new language only while such a caption is in use
    // and entries remain; otherwise the plain caption is shown.
    if (captionWithCount_ && entryCount_ > 0)
        setWindowTitle(ErrorWindowCaption(Strings().Main.Errors, entryCount_));
    else
        setWindowTitle(E.Caption);
    btnSaveLog_->setText(E.actSaveLog);
    btnClearLog_->setText(E.actClearLog);
    btnClose_->setText(E.actClose);
}

void TFormErrors::SetErrorWindowCaption(const QString& caption)
{
    // Any caption other than the plain one is treated as a counted caption, which a later SetLang
    // rebuilds from entryCount_.
    captionWithCount_ = caption != Strings().Errors.Caption;
    setWindowTitle(caption);
}

void TFormErrors::ShowLog(const TErrorLog& log)
{
    entryCount_ = log.EntryCount();
    captionWithCount_ = entryCount_ > 0;
    setWindowTitle(captionWithCount_ ? ErrorWindowCaption(Strings().Main.Errors, entryCount_) : Strings().Errors.Caption);
    // Lines are joined with LF for display; LogText turns them into CR LF when saving.
    me_->setPlainText(log.Lines().join(QLatin1Char('\n')));
    // The newest entry in view, its lines from their first character.
    me_->moveCursor(QTextCursor::End);
    me_->moveCursor(QTextCursor::StartOfLine);
    me_->horizontalScrollBar()->setValue(0);
}

void TFormErrors::ShowErrorWindow(const TErrorLog& log, bool modal)
{
    ShowLog(log);
    if (modal) {
        // exec blocks until the window is closed; the non-modal path returns at once.
        exec();
    } else {
        ShowCentered();
    }
}

QString TFormErrors::LogText() const
{
    const QStringList lines = me_->toPlainText().split(QLatin1Char('\n'));
    // An empty text yields an empty string rather than a lone CR LF; "a\nb" becomes "a\r\nb\r\n".
    if (me_->toPlainText().isEmpty())
        return QString();
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

bool TFormErrors::SaveLog(const QString& fileName) const
{
    // The old file stays whole unless the new one is written completely.
    const TSaveResult saved = SaveFileAtomic(fileName, LogText().toUtf8());
    // The failure message is shown only when a SaveFailed handler is set; the result is returned
    // either way.
    if (!saved && SaveFailed)
        SaveFailed(SaveFailedText(fileName, saved));
    return saved.Ok;
}

void TFormErrors::actSaveLogExecute()
{
    // The filter's pattern is the log extension in lowercase, applied through QtFileFilter.
    const QString filter = QtFileFilter(Strings().Errors.dlgSaveLogFilter, QStringLiteral("*.") + kErrorLogExtension);
    QFileDialog dlg(this, Strings().Errors.actSaveLog, ctx_.AppParams.ProgramDirectory, filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(kErrorLogExtension);
    dlg.selectFile(kErrorLogFileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    SaveLog(dlg.selectedFiles().constFirst());
}

void TFormErrors::actClearLogExecute()
{
    // Resetting the count as well makes a later SetLang keep the plain caption.
    entryCount_ = 0;
    me_->clear();
    captionWithCount_ = false;
    setWindowTitle(Strings().Errors.Caption);
    emit LogCleared();
}

} // namespace varnello
