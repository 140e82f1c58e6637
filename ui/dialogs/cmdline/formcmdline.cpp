/*
 * Shows a read-only, monospaced text that comes from a provider function, and holds the file
 * dialog used to save a script. actShowCmdLineExecute toggles the window; when it opens, Fill
 * reruns SetLang and replaces the text with what the provider returns. Refresh refills only while
 * the window is visible, so a hidden window never calls the provider. SetStyleColors pins the text
 * area to fixed colours in every style. AskScriptFileName keeps the dialog's default suffix in
 * step with the chosen filter, and ScriptFileNameWithExtension picks the extension from the filter
 * index.
 */
#include "ui/dialogs/cmdline/formcmdline.h"

#include "appcore/appcontext.h"
#include "support/fileutil.h"
#include "ui/dialogs/common/mnemonics.h"

#include <QFileDialog>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace varnello {

TFormCmdLine::TFormCmdLine(TAppContext& context, std::function<QString()> provider, QWidget* parent)
    : TVarnelloDialog(context, parent), provider_(std::move(provider))
{
    setObjectName(QStringLiteral("FormCmdLine"));
    setMinimumSize(500, 150);
    resize(640, 200);
    setSizeGripEnabled(true);

    me_ = new QPlainTextEdit(this);
    me_->setObjectName(QStringLiteral("me"));
    me_->setReadOnly(true);
    me_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // ctx_ is the context kept by TVarnelloDialog, so the font follows the program's monospace
    // font setting.
    me_->setFont(MonospaceQFont(ctx_.AppParams.MonospaceFont));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(me_);

    InitWindow();
}

void TFormCmdLine::SetLang()
{
    setWindowTitle(Strings().Main.CommandLineInfo);
}

void TFormCmdLine::SetStyleColors()
{
    // The text keeps its light background in dark styles too, so its colour
    // is fixed as well.
    QPalette p = me_->palette();
    // The constant is unpacked with its low byte as red, the middle byte as green and the high
    // byte as blue.
    const QColor background =
        QColor(kCmdLineBackground & 0xFF, (kCmdLineBackground >> 8) & 0xFF, (kCmdLineBackground >> 16) & 0xFF);
    // All three colour groups are set so the colours do not change when the window loses focus or
    // is disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, background);
        p.setColor(group, QPalette::Text, Qt::black);
    }
    me_->setPalette(p);
}

void TFormCmdLine::actShowCmdLineExecute()
{
    // The same command hides an open window, so one key or menu item both opens and closes it.
    if (isVisible()) {
        hide();
        return;
    }
    // The text is filled before the window is shown, so it never appears with stale or empty
    // content.
    Fill();
    ShowCentered();
}

void TFormCmdLine::Refresh()
{
    if (isVisible())
        Fill();
}

void TFormCmdLine::Fill()
{
    // The title is reset on each fill, in addition to the LanguageChange path.
    SetLang();
    me_->clear();
    // With no provider the text area stays empty after the clear.
    if (provider_)
        me_->setPlainText(provider_());
}

QString TFormCmdLine::Text() const
{
    return me_->toPlainText();
}

QString ScriptFileNameWithExtension(const QString& fileName, int filterIndex)
{
    // Index 0 gives ".sh". Any other index gives ".bat", including -1, which indexOf returns for a
    // filter not in the list.
    return WithDefaultExtension(fileName, filterIndex == 0 ? QStringLiteral(".sh") : QStringLiteral(".bat"));
}

QString AskScriptFileName(QWidget* parent, const TAppStrings& strings, const QString& directory)
{
    const QStringList filters = {QtFileFilter(strings.Main.dlgSaveSH_Filter, QStringLiteral("*.sh")),
                                 QtFileFilter(strings.Main.dlgSaveBAT_Filter, QStringLiteral("*.bat"))};
    // The title is the save command's caption with its menu letter and trailing "..." removed.
    QFileDialog dlg(parent, WithoutMnemonic(strings.Main.actSaveBAT), directory);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilters(filters);
    dlg.selectNameFilter(filters.constFirst());
    // The suffix is added before the dialog asks about an existing file.
    dlg.setDefaultSuffix(QStringLiteral("sh"));
    // The filter list is captured by copy. The dialog is captured by reference, which works
    // because it outlives its own signal connection.
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg, filters](const QString& filter) {
        // Switching to the second filter gives a typed name ".bat" before the dialog checks
        // whether the file already exists.
        dlg.setDefaultSuffix(filters.indexOf(filter) == 0 ? QStringLiteral("sh") : QStringLiteral("bat"));
    });
    // Cancel, or an accept with no file chosen, gives an empty string.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return ScriptFileNameWithExtension(dlg.selectedFiles().constFirst(),
                                       int(filters.indexOf(dlg.selectedNameFilter())));
}

} // namespace varnello
