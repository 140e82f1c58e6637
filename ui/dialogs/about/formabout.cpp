/*
 * Builds the About window and fills its texts. The constructor creates four centred labels in a
 * vertical layout and sends link clicks through the OpenUrl member. InitWindow runs SetLang, and
 * the height is fixed only after that, so it fits the real texts. SetLang runs again on each
 * LanguageChange through TVarnelloDialog::changeEvent, which rebuilds both link labels.
 */
#include "ui/dialogs/about/formabout.h"

#include "appcore/appcontext.h"
#include "core/identity.h"

#include <QDesktopServices>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

namespace varnello {

namespace {

// Both the address and the visible text are HTML-escaped, so an "&" or "<" in either one shows as
// written and cannot end the anchor early; "a&b" becomes "a&amp;b".
QString Link(const QString& url, const QString& text)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), text.toHtmlEscaped());
}

} // namespace

TFormAbout::TFormAbout(TAppContext& context, QWidget* parent) : TVarnelloDialog(context, parent)
{
    setObjectName(QStringLiteral("FormAbout"));
    // This is the default opener; the header says a test may replace it. Only the labels below
    // call it.
    OpenUrl = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };

    lblTitle_ = new QLabel(this);
    lblTitle_->setObjectName(QStringLiteral("lblTitle"));
    lblTitle_->setAlignment(Qt::AlignCenter);
    QFont big = lblTitle_->font();
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    lblTitle_->setFont(big);

    lblHomePage_ = new QLabel(this);
    lblHomePage_->setObjectName(QStringLiteral("lblHomePage"));
    lblDonation_ = new QLabel(this);
    lblDonation_->setObjectName(QStringLiteral("lblDonation"));
    for (QLabel* l : {lblHomePage_, lblDonation_}) {
        l->setAlignment(Qt::AlignCenter);
        // Rich text is needed so the anchor renders as a link. The label does not open it itself;
        // it emits linkActivated, which goes through OpenUrl.
        l->setTextFormat(Qt::RichText);
        connect(l, &QLabel::linkActivated, this, [this](const QString& url) {
            // OpenUrl may have been cleared, and then a click does nothing instead of calling an
            // empty std::function.
            if (OpenUrl)
                OpenUrl(url);
        });
    }
    lblCredits_ = new QLabel(this);
    lblCredits_->setObjectName(QStringLiteral("lblCredits"));
    lblCredits_->setAlignment(Qt::AlignCenter);
    lblCredits_->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->addWidget(lblTitle_);
    layout->addWidget(lblHomePage_);
    layout->addWidget(lblCredits_);
    layout->addWidget(lblDonation_);

    // The About command's key opens the window and closes it again.
    auto* close = new QShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F1), this);
    connect(close, &QShortcut::activated, this, &QDialog::reject);

    // SetLang has to run before the size is fixed, or sizeHint would measure empty labels.
    InitWindow();
    // The width is fixed at 420 and the height is whatever the laid-out texts need. A later
    // language change may not grow it, because FitTexts only raises the minimum when one is
    // already set.
    setFixedSize(420, sizeHint().height());
}

void TFormAbout::SetLang()
{
    setWindowTitle(Strings().About.Caption);
    lblTitle_->setText(kAppTitle);
    lblHomePage_->setText(Link(kMakerSite + kHomePagePath, kMakerSite + kHomePagePath));
    lblDonation_->setText(Link(kMakerSite + kDonationPath, Strings().About.Donation));
    // The credits are not taken from the string table, so they stay the same in every language.
    lblCredits_->setText(QStringLiteral("FFmpeg · MediaInfo · TagLib · Qt"));
}

} // namespace varnello
