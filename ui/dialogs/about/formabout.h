// The about window: the program's name and version, its home page and the
// donation page, and what it is built on. A small fixed dialog; Escape and
// the About command's own shortcut close it again.
#pragma once

#include "ui/dialogs/common/varnellodialog.h"

#include <functional>

class QLabel;

namespace varnello {

// The maker's pages (the address of the web site is the maker's choice).
inline const QString kMakerSite = QStringLiteral("https://varnello.example.org");
inline const QString kHomePagePath = QStringLiteral("/products/varnello/");
inline const QString kDonationPath = QStringLiteral("/donation/");

class TFormAbout : public TVarnelloDialog {
    Q_OBJECT
public:
    TFormAbout(TAppContext& context, QWidget* parent = nullptr);

    void SetLang() override;

    // Opens a web address; the desktop's browser unless a test replaces it.
    std::function<void(const QString&)> OpenUrl;

private:
    QLabel* lblTitle_;
    QLabel* lblHomePage_;
    QLabel* lblDonation_;
    QLabel* lblCredits_;
};

} // namespace varnello
