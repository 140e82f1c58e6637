/*
 * Shows a read-only, monospaced report about the program's tools. The report comes from a function
 * handed in at construction, and that function is called again each time the window opens. The
 * text does not wrap, so lines can be read side by side, and Text() returns what is shown.
 */
#include "ui/dialogs/toolsinfo/formtoolsinfo.h"

#include "appcore/appcontext.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnello {

TFormToolsInfo::TFormToolsInfo(TAppContext& context, std::function<QString()> report, QWidget* parent)
    : TVarnelloDialog(context, parent), report_(std::move(report))
{
    setObjectName(QStringLiteral("FormToolsInfo"));
    setSizeGripEnabled(true);

    // With no wrapping and both scroll bars always shown, wide lines scroll instead of breaking.
    me_ = new QPlainTextEdit(this);
    me_->setObjectName(QStringLiteral("me"));
    me_->setReadOnly(true);
    me_->setFrameShape(QFrame::NoFrame);
    me_->setLineWrapMode(QPlainTextEdit::NoWrap);
    me_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    me_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    me_->setFont(MonospaceQFont(ctx_.AppParams.MonospaceFont));
    // Ctrl+A selects the whole report (the editor's own shortcut).

    btnClose_ = new QPushButton(this);
    btnClose_->setObjectName(QStringLiteral("btnClose"));
    btnClose_->setAutoDefault(false);
    // Close uses reject, so Esc and the button close the window the same way.
    connect(btnClose_, &QPushButton::clicked, this, &QDialog::reject);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 6, 8, 8);
    bottom->addStretch(1);
    bottom->addWidget(btnClose_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(me_, 1);
    layout->addLayout(bottom);

    resize(732, 579);
    InitWindow();
}

void TFormToolsInfo::SetLang()
{
    setWindowTitle(Strings().ToolsInfo.Caption);
    btnClose_->setText(Strings().ToolsInfo.actClose);
}

void TFormToolsInfo::actToolsInfoExecute()
{
    // Cleared first, so without a report function the window opens empty instead of showing the
    // last report.
    me_->clear();
    if (report_)
        me_->setPlainText(QString(report_()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    ShowCentered();
}

QString TFormToolsInfo::Text() const
{
    return me_->toPlainText();
}

} // namespace varnello
